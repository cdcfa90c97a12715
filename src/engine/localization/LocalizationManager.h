#pragma once
// The localization package: translation sources, the languages they hold, the current language,
// the change notification, and the refresh of a source from its online spreadsheet.
//
// Sources load lazily from the CSV tables of the tables directory (all files into one source, in
// file-name order). The first language on a start is the system locale's when a source has it,
// else English, else the first language. Main thread only.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/localization/LanguageSource.h"

namespace Engine {

class LocalizationManager {
public:
    using Listener = std::function<void()>;

    /// Seconds an online refresh may take before it gives up.
    static constexpr double OnlineTimeoutSeconds = 10.0;
    /// Largest online table read (after decompression); a bigger answer is refused.
    static constexpr size_t MaxOnlineTableBytes = 8u * 1024 * 1024;

    /// Folder of the shipped tables (default: "localization" under the asset root). Takes effect
    /// at the next initialisation.
    static void SetTablesDirectory(std::filesystem::path directory);
    static std::filesystem::path TablesDirectory();

    static bool IsInitialized() { return initialized_; }
    /// Loads the shipped tables and picks the first language, once.
    static void InitializeIfNeeded();
    static std::vector<LanguageSource>& Sources();

    /// The text of `term` in the current language ("" when missing); `fixForRtl` reverses
    /// right-to-left scripts for a renderer that lays text out left to right.
    static std::string GetTranslation(std::string_view term, bool fixForRtl = true);
    static bool TryGetTranslation(std::string_view term, std::string& out, bool fixForRtl = true);

    static const std::string& CurrentLanguage() { return currentLanguage_; }
    static const std::string& CurrentLanguageCode() { return currentCode_; }
    /// Makes the enabled language of `code` current; notifies listeners when the language changed.
    /// False (nothing changes) when no enabled language has that code.
    static bool SetCurrentLanguageCode(std::string_view code);

    static bool IsLanguageEnabled(std::string_view name);
    /// The name of the language whose code is `code` (letter case ignored); with `exactMatch`
    /// off, "pt" also finds "pt-BR". "" when none.
    static std::string GetLanguageFromCode(std::string_view code, bool exactMatch = true);
    static std::vector<std::string> GetAllLanguages(bool onlyEnabled = true);
    /// Codes of the languages; `allowRegions` keeps "pt-BR", else "pt" (each once).
    static std::vector<std::string> GetAllLanguagesCode(bool allowRegions = true, bool onlyEnabled = true);
    static bool SetLanguageEnabled(std::string_view code, bool enabled);

    /// Called after the language or the tables changed. Returns an id for RemoveLocalizeListener.
    static int AddLocalizeListener(Listener listener);
    static void RemoveLocalizeListener(int id);
    static void NotifyChange();

    /// Downloads the source's online CSV (off the main thread, polled by a routine) and merges it
    /// in. `force` notifies listeners even when nothing changed. A source without an address or a
    /// failed download leaves the tables as they are, with one log line.
    static void UpdateSourceFromOnline(size_t sourceIndex, bool force);
    static bool IsUpdating();

    /// The system locale as a language code ("pt_BR.UTF-8" -> "pt-BR"); "" when unset or "C".
    static std::string SystemLanguageCode();

    /// Forgets sources, language, listeners and downloads (tests).
    static void Reset();

private:
    static bool FindLanguage(std::string_view code, bool exactMatch, LanguageData& out);
    static void ChooseStartLanguage();

    static inline bool initialized_ = false;
    static inline std::string currentLanguage_;
    static inline std::string currentCode_;
};

}  // namespace Engine
