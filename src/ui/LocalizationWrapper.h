#pragma once
// The game's one door to the localization package: translations by term key, the time formats,
// the languages, and the package's change notification turned into LocalizationUpdateEvent.
// Lookups are static so any code can call them without the service.
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

class EventManager;

namespace Kerfuzz::Localization {

class LocalizationWrapper : public Engine::IInitializable, public Engine::IDisposable {
public:
    /// What a term without a translation reads as.
    static constexpr const char* MISSING_TEXT = "---";

    ~LocalizationWrapper() override;

    void Inject(Engine::Container& container);
    /// Forwards the package's change notification, then refreshes the first source from its
    /// online spreadsheet (Configs::LocalizationSourceUrl).
    void Initialize() override;
    void Dispose() override;
    /// Sends LocalizationUpdateEvent.
    void OnLocalizeEvent();

    /// The translation of `key` in the current language, or "---".
    static std::string GetLoc(std::string_view key);
    static bool IsExistLoc(std::string_view key);

    static std::string CurLanguageCode();
    /// Makes the enabled language of `code` current; else logs "Language {0} is support!!!".
    static void SetCurLanguageCode(std::string_view code);
    /// The language name for an exact code match; "" when none.
    static std::string GetLanguageFromCode(std::string_view code);
    static std::vector<std::string> GetLanguages();
    /// Codes of the enabled languages with their regions ("pt-BR").
    static std::vector<std::string> GetLanguageCodes();
    static bool IsLanguageCodeEnabled(std::string_view code);

    static std::string FormatTimeDH(int days, int hours) { return FormatLoc("FormatTimeDH", days, hours); }
    static std::string FormatTimeHM(int hours, int minutes) { return FormatLoc("FormatTimeHM", hours, minutes); }
    static std::string FormatTimeMS(int minutes, int seconds) { return FormatLoc("FormatTimeMS", minutes, seconds); }

    /// The translation of `key` used as a format with {0}, {1} ... places. A translation that
    /// isn't a valid format (tables can come from online) is logged and shown unformatted.
    template <class... Args>
    static std::string FormatLoc(std::string_view key, const Args&... args) {
        const std::string format = GetLoc(key);
        try {
            return fmt::vformat(format, fmt::make_format_args(args...));
        } catch (const std::exception& e) {
            Engine::Log::Error("Localization: the text of {0} isn't a valid format ({1}): {2}", key, e.what(), format);
            return format;
        }
    }

private:
    EventManager* _eventManager = nullptr;
    int _listenerId = 0;
};

}  // namespace Kerfuzz::Localization
