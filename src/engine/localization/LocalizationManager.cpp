/*
 * Keeps the translation sources and the current language, and finds the text of a term in that
 * language. The first call that needs the tables loads the CSV files of the tables directory into
 * one source and picks a start language. An update from online runs as a routine: it waits for the
 * download, imports the table into a copy of the source on a worker thread, then puts the result
 * in place and notifies the listeners. Reset ends these routines and drops the state, so the next
 * use loads again.
 */
#include "engine/localization/LocalizationManager.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

#include "engine/core/Log.h"
#include "engine/io/AssetDatabase.h"
#include "engine/io/HttpClient.h"
#include "engine/routines/Routines.h"

namespace Engine {
namespace {

// Has no lock of its own. The import worker gets its own copy of a source and the request, and
// doesn't touch this state.
struct State {
    std::vector<LanguageSource> sources;
    std::optional<std::filesystem::path> tablesDirectory;
    std::vector<std::pair<int, LocalizationManager::Listener>> listeners;
    int nextListenerId = 1;
    int downloads = 0;
};

State& S() {
    // Built on the first call, so it is ready even when other static initialization uses it.
    static State state;
    return state;
}

// Owner of the download routines, so Reset can end them.
const int kRoutineOwner = 0;

std::string BaseCode(std::string_view code) {
    // "pt-BR" gives "pt". Without a hyphen find returns npos and the whole code is kept.
    std::string base(code.substr(0, code.find('-')));
    std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return base;
}

bool IsRightToLeft(std::string_view code) {
    // The region plays no part: "ar-EG" is judged as "ar".
    const std::string base = BaseCode(code);
    for (const char* rtl : {"ar", "he", "fa", "ur", "yi", "ps"})
        if (base == rtl) return true;
    return false;
}

// Reverses the code points of each line: the text renderer lays out left to right only.
std::string FixRightToLeft(const std::string& text) {
    std::string fixed;
    fixed.reserve(text.size());
    size_t lineStart = 0;
    // The comparison includes the end, so text ending in a line break gets one more pass for the
    // empty last line; the break below ends the loop.
    while (lineStart <= text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        std::vector<std::string_view> points;
        for (size_t i = lineStart; i < lineEnd;) {
            // Collects one UTF-8 code point: its first byte and the continuation bytes after it
            // (binary 10xxxxxx). Reversing single bytes would break multi-byte characters.
            // Starting at 1 guarantees progress even on a stray continuation byte.
            size_t n = 1;
            while (i + n < lineEnd && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
            points.emplace_back(text.data() + i, n);
            i += n;
        }
        for (auto it = points.rbegin(); it != points.rend(); ++it) fixed.append(*it);
        if (lineEnd == text.size()) break;
        fixed += '\n';
        lineStart = lineEnd + 1;
    }
    return fixed;
}

bool ReadFile(const std::filesystem::path& path, std::string& out) {
    // Binary mode keeps the bytes as stored; CsvReader handles CRLF itself.
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream text;
    text << file.rdbuf();
    out = text.str();
    return true;
}

// The address is taken by value because the routine outlives the call: the caller passes a
// reference to a string inside a source, which may be replaced while the routine waits. Each way
// out after the download count was raised must lower it once, or IsUpdating would stay true.
Routine Download(size_t sourceIndex, std::string url, bool force) {
    ++S().downloads;
    const std::shared_ptr<HttpRequest> request =
        HttpClient::Instance().Get(url, LocalizationManager::OnlineTimeoutSeconds, LocalizationManager::MaxOnlineTableBytes);
    co_await WaitUntil{[r = request.get()] { return r->IsDone(); }};

    const HttpResult& result = request->Result();
    auto& sources = S().sources;
    // The list can change during a wait, so the source is looked up by index after each one; a
    // reference to an element must not be kept across a co_await.
    if (sourceIndex >= sources.size()) {
        --S().downloads;
        co_return;
    }
    if (!result.ok) {
        --S().downloads;
        Log::Warning("Localization: the online tables of {0} couldn't be downloaded from {1} ({2}); the shipped tables stay",
                     sources[sourceIndex].Name(), url, result.error);
        co_return;
    }
    // Reading a large table takes long enough to drop frames: it is imported into a copy of the
    // source on a worker while frames go on (the copy shares the texts until it changes them), and
    // the copy replaces the source here. The worker reads the body through the request it holds.
    struct Imported {
        LanguageSource source;
        std::string error;
        bool ok = false;
        bool changed = false;
    };
    // Remembered to detect a change of languages or texts made while the worker runs; simply
    // moving the copy in would undo such a change.
    const uint64_t generation = sources[sourceIndex].Generation();
    // The lambda holds the request by shared pointer, so the body stays alive for the worker. The
    // future of std::async waits for its task when destroyed, so the worker doesn't outlast this
    // routine's future.
    std::future<Imported> importing =
        std::async(std::launch::async, [request, working = sources[sourceIndex]]() mutable {
            Imported imported{std::move(working), {}, false, false};
            imported.ok = imported.source.ImportCsv(request->Result().body, imported.error, &imported.changed);
            return imported;
        });
    // A wait of zero seconds only asks whether the worker is done, so the frame isn't held up.
    co_await WaitUntil{[&importing] { return importing.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }};
    // Lowered before get(), which rethrows an exception from the worker; the count is right either
    // way.
    --S().downloads;
    Imported imported = importing.get();
    if (sourceIndex >= sources.size()) co_return;
    LanguageSource& source = sources[sourceIndex];
    if (imported.ok && source.Generation() != generation) {
        // The source changed meanwhile (a language switched on or off): merge into it as it is now.
        imported.ok = source.ImportCsv(result.body, imported.error, &imported.changed);
    } else if (imported.ok) {
        source = std::move(imported.source);
    }
    if (!imported.ok) {
        Log::Warning("Localization: the online tables of {0} from {1} aren't a translation table ({2}); the shipped tables stay",
                     source.Name(), url, imported.error);
        co_return;
    }
    Log::Info("Localization: {0} updated from {1}", source.Name(), url);
    // With force the listeners are told even when the table brought nothing new.
    if (imported.changed || force) LocalizationManager::NotifyChange();
}

}  // namespace

void LocalizationManager::SetTablesDirectory(std::filesystem::path directory) { S().tablesDirectory = std::move(directory); }

std::filesystem::path LocalizationManager::TablesDirectory() {
    return S().tablesDirectory ? *S().tablesDirectory : AssetDatabase::PathOf("localization");
}

std::vector<LanguageSource>& LocalizationManager::Sources() { return S().sources; }

void LocalizationManager::InitializeIfNeeded() {
    if (initialized_) return;
    // Set before loading because ChooseStartLanguage calls GetAllLanguagesCode, which comes back
    // here; set later, this would recurse without end.
    initialized_ = true;

    const std::filesystem::path directory = TablesDirectory();
    LanguageSource source("Game");
    std::vector<std::filesystem::path> tables;
    std::error_code ec;
    // With an error code, a folder that can't be opened gives an empty loop instead of an
    // exception, and the missing tables are logged below.
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".csv") tables.push_back(entry.path());
    // Directory order is unspecified, and a later table's non-empty cells replace earlier ones.
    // Sorted, the outcome is the same on each start: for a term in both a.csv and b.csv, the text
    // from b.csv wins.
    std::sort(tables.begin(), tables.end());
    if (tables.empty()) Log::Error("Localization: no tables (*.csv) in {0}", directory.string());

    for (const auto& path : tables) {
        std::string text, error;
        // A table that can't be read or imported is logged and skipped; the others still load.
        if (!ReadFile(path, text)) Log::Error("Localization: can't read {0}", path.string());
        else if (!source.ImportCsv(text, error)) Log::Error("Localization: {0}: {1}", path.string(), error);
    }
    S().sources.clear();
    S().sources.push_back(std::move(source));
    ChooseStartLanguage();
}

void LocalizationManager::ChooseStartLanguage() {
    LanguageData language;
    // Leaves the language it found in `language`, even when that one is disabled.
    auto usable = [&](std::string_view code) { return FindLanguage(code, false, language) && language.Enabled; };
    // Tries the system's language, then English, then the first enabled language. A system code
    // "de-AT" also accepts "de-DE", since regions needn't match here.
    if (!usable(SystemLanguageCode()) && !usable("en")) {
        // Drops a disabled language left over from the tries above. With no language enabled, name
        // and code stay empty and lookups find nothing.
        language = {};
        if (const auto enabled = GetAllLanguagesCode(true, true); !enabled.empty()) FindLanguage(enabled.front(), true, language);
    }
    currentLanguage_ = language.Name;
    currentCode_ = language.Code;
}

// An exact code in any source beats a match on the base code in an earlier one. With "pt-BR" in
// the first source and "pt-PT" in the second, "pt-PT" returns the second; "pt-AO" returns the
// first unless exactMatch is set. It doesn't load the tables, so callers do that first.
bool LocalizationManager::FindLanguage(std::string_view code, bool exactMatch, LanguageData& out) {
    if (code.empty()) return false;
    const LanguageData* byBase = nullptr;
    const std::string base = BaseCode(code);
    for (const auto& source : S().sources) {
        if (const int index = source.FindLanguageByCode(code); index >= 0) {
            out = source.Languages()[static_cast<size_t>(index)];
            return true;
        }
        if (!exactMatch && !byBase)
            for (const auto& language : source.Languages())
                if (BaseCode(language.Code) == base) {
                    byBase = &language;
                    break;
                }
    }
    if (!byBase) return false;
    out = *byBase;
    return true;
}

bool LocalizationManager::TryGetTranslation(std::string_view term, std::string& out, bool fixForRtl) {
    InitializeIfNeeded();
    for (const auto& source : S().sources) {
        // Indexes are local to a source, so the code is looked up in each. The first source with a
        // non-empty text wins; one that lacks the language or the text passes the search on.
        const int index = source.FindLanguageByCode(currentCode_);
        if (index < 0 || !source.TryGetTranslation(term, index, out)) continue;
        if (fixForRtl && IsRightToLeft(currentCode_)) out = FixRightToLeft(out);
        return true;
    }
    return false;
}

std::string LocalizationManager::GetTranslation(std::string_view term, bool fixForRtl) {
    std::string text;
    // A missing term leaves the text empty, so callers who must tell the two apart use
    // TryGetTranslation.
    TryGetTranslation(term, text, fixForRtl);
    return text;
}

bool LocalizationManager::SetCurrentLanguageCode(std::string_view code) {
    InitializeIfNeeded();
    LanguageData language;
    if (!FindLanguage(code, false, language) || !language.Enabled) return false;
    // Compared after the lookup: "pt" while "pt-BR" is current can resolve to the same language
    // and then succeeds without a notification.
    if (language.Name == currentLanguage_ && language.Code == currentCode_) return true;
    currentLanguage_ = language.Name;
    currentCode_ = language.Code;
    // Comes after both fields are set, so listeners that fetch texts get the new language.
    NotifyChange();
    return true;
}

bool LocalizationManager::IsLanguageEnabled(std::string_view name) {
    InitializeIfNeeded();
    // The first source that has the name decides, even if a later one has another setting.
    for (const auto& source : S().sources)
        if (const int index = source.FindLanguageByName(name); index >= 0)
            return source.Languages()[static_cast<size_t>(index)].Enabled;
    return false;
}

std::string LocalizationManager::GetLanguageFromCode(std::string_view code, bool exactMatch) {
    InitializeIfNeeded();
    LanguageData language;
    return FindLanguage(code, exactMatch, language) ? language.Name : std::string();
}

std::vector<std::string> LocalizationManager::GetAllLanguages(bool onlyEnabled) {
    InitializeIfNeeded();
    std::vector<std::string> names;
    for (const auto& source : S().sources)
        for (const auto& language : source.Languages())
            if ((language.Enabled || !onlyEnabled) && std::find(names.begin(), names.end(), language.Name) == names.end())
                names.push_back(language.Name);
    return names;
}

std::vector<std::string> LocalizationManager::GetAllLanguagesCode(bool allowRegions, bool onlyEnabled) {
    InitializeIfNeeded();
    std::vector<std::string> codes;
    for (const auto& source : S().sources)
        for (const auto& language : source.Languages()) {
            if (!language.Enabled && onlyEnabled) continue;
            // Without regions "pt-BR" and "pt-PT" both become "pt", which is listed once, at the
            // place of the first.
            std::string code = allowRegions ? language.Code : BaseCode(language.Code);
            if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(std::move(code));
        }
    return codes;
}

bool LocalizationManager::SetLanguageEnabled(std::string_view code, bool enabled) {
    InitializeIfNeeded();
    bool found = false;
    // The |= calls each source even after one has matched, so the setting is the same wherever the
    // code occurs. The current language stays as it is and listeners aren't called.
    for (auto& source : S().sources) found |= source.SetLanguageEnabled(code, enabled);
    return found;
}

int LocalizationManager::AddLocalizeListener(Listener listener) {
    const int id = S().nextListenerId++;
    S().listeners.emplace_back(id, std::move(listener));
    return id;
}

void LocalizationManager::RemoveLocalizeListener(int id) {
    auto& listeners = S().listeners;
    // An unknown id, or one already removed, changes nothing.
    std::erase_if(listeners, [id](const auto& entry) { return entry.first == id; });
}

void LocalizationManager::NotifyChange() {
    // A listener may add or remove listeners; this notification goes to those registered now.
    const auto listeners = S().listeners;
    // Runs over the copy, so a listener removed by an earlier one in this round is still called
    // once more.
    for (const auto& [id, listener] : listeners) listener();
}

void LocalizationManager::UpdateSourceFromOnline(size_t sourceIndex, bool force) {
    InitializeIfNeeded();
    auto& sources = S().sources;
    if (sourceIndex >= sources.size()) {
        Log::Error("Localization: there is no source {0} to update", sourceIndex);
        return;
    }
    const std::string& url = sources[sourceIndex].OnlineUrl();
    if (url.empty()) {
        Log::Info("Localization: {0} has no online address; the shipped tables are used", sources[sourceIndex].Name());
        return;
    }
    Routines::Start(&kRoutineOwner, Download(sourceIndex, url, force), "LocalizationDownload");
}

bool LocalizationManager::IsUpdating() { return S().downloads > 0; }

std::string LocalizationManager::SystemLanguageCode() {
    // The order is that of POSIX: LC_ALL overrides LC_MESSAGES, which overrides LANG. An unset or
    // empty variable passes on to the next.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        std::string code(value);
        // Cuts off encoding and modifier: "pt_BR.UTF-8" becomes "pt_BR" and, below, "pt-BR".
        // "C.UTF-8" becomes "C", which names no language; the search ends there with an empty
        // code.
        code = code.substr(0, code.find_first_of(".@"));
        if (code == "C" || code == "POSIX") return {};
        std::replace(code.begin(), code.end(), '_', '-');
        return code;
    }
    return {};
}

void LocalizationManager::Reset() {
    // Must come before the state is replaced: a routine that went on would lower the fresh
    // download count below zero.
    Routines::StopAll(&kRoutineOwner);
    S() = State{};
    initialized_ = false;
    currentLanguage_.clear();
    currentCode_.clear();
}

}  // namespace Engine
