/*
 * Holds the game's save records in memory and moves them to and from two text documents in the
 * preferences store, a main one and a local one. Initialize creates the records with their
 * defaults and then lets each document replace those it can read; ForceSave writes all records
 * back as whole documents in one batch. Text that can't be read is copied under another key before
 * a save can replace it. A failed save sets a pending flag, which Tick and Dispose use to try
 * again. Initialize must run before any save.
 */
#include "progression/SaveManager.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>


#include "engine/core/LogExcerpt.h"
#include "engine/core/Time.h"
#include "engine/io/Json.h"

#include "engine/io/PreferencesStore.h"
#include "monetisation/AdSaveData.h"
#include "monetisation/AnalyticSaveData.h"
#include "monetisation/DoublingRewardSaveData.h"
#include "monetisation/RateUsSaveData.h"
#include "monetisation/ResurrectionSaveData.h"
#include "monetisation/VipSaveData.h"
#include "progression/BattlePassSaveData.h"
#include "progression/DailyQuestsSaveData.h"
#include "progression/DateTimeSaveData.h"
#include "progression/EconomySaveData.h"
#include "progression/PlayerSaveData.h"
#include "progression/SaveJson.h"
#include "progression/SettingSaveDate.h"
#include "progression/ShopSaveData.h"
#include "progression/SkinsSaveData.h"

namespace Kerfuzz::Save {
namespace {

// The documents' size as UTF-16 text (what the phone's cloud backup counts), in kilobytes.
double Utf16Kilobytes(std::string_view utf8) {
    // Counts two bytes per UTF-16 unit: a two-byte "é" is one unit and so 2 bytes, a four-byte
    // emoji is two units and so 4 bytes.
    uint64_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) == 0x80) continue;  // continuation byte
        units += byte >= 0xF0 ? 2 : 1;        // four-byte sequences need a surrogate pair
    }
    return static_cast<double>(units * 2) / 1024.0;
}

// Both limits are compared with the result of Utf16Kilobytes, not with the length of the UTF-8
// text.
constexpr double kWarnKilobytes = 512;
constexpr double kErrorKilobytes = 768;

// Unknown record keys logged one by one before the rest are counted.
constexpr size_t kUnknownKeysLogged = 20;

}  // namespace

// The records must be added before the documents are read, because ReadDocument only fills records
// that already exist and treats other keys as unknown. Clearing first lets a repeated call start
// again from defaults.
void SaveManager::Initialize() {
    _saveDates.clear();
    _localSaveDates.clear();

    Add<EconomySaveData>(_saveDates);
    Add<SkinsSaveData>(_saveDates);
    Add<PlayerSaveData>(_saveDates);
    Add<ShopSaveData>(_saveDates);
    Add<BattlePassSaveData>(_saveDates);
    Add<AdSaveData>(_saveDates);
    Add<DoublingRewardSaveData>(_saveDates);
    Add<DailyQuestsSaveData>(_saveDates);
    Add<ResurrectionSaveData>(_saveDates);
    Add<VipSaveData>(_saveDates);
    Add<AnalyticSaveData>(_saveDates);

    Add<SettingSaveDate>(_localSaveDates);
    Add<DateTimeSaveData>(_localSaveDates);
    Add<RateUsSaveData>(_localSaveDates);

    _savePending = false;
    // A true flag makes ForceSave leave that document alone until the next Initialize; the other
    // document is still saved.
    _mainUnread = !ReadDocument(SAVE_KEY, _saveDates);
    _localUnread = !ReadDocument(LOCAL_SAVE_KEY, _localSaveDates);
    Engine::Log::Info("SaveManager initialized");
}

Engine::PreferencesStore& SaveManager::Store() { return _store ? *_store : Engine::PreferencesStore::Instance(); }

// Searches the main records before the local ones and gives null for a key in neither. The pointer
// stays owned by the map, and reading a document may put another object in its place.
ISaveData* SaveManager::Find(const std::string& key) const {
    for (const RecordMap* map : {&_saveDates, &_localSaveDates})
        for (const auto& [recordKey, record] : *map)
            if (recordKey == key) return record.get();
    return nullptr;
}

// False means the document as a whole is unusable, with the cause in `reason`. Trouble inside a
// single record doesn't fail the parse; it is left to ReadDocument.
bool SaveManager::ParseDocument(const std::string& text, HelpSaveDatas& out, std::string& reason) {
    SaveJsonInput document;
    if (!Engine::TryParseJson(text, document, reason)) return false;
    out.SaveDatas.clear();
    if (!document.is_object()) {
        reason = std::string("the document is ") + document.type_name() + ", not an object";
        return false;
    }
    const auto records = document.find("SaveDatas");
    if (records == document.end() || records->is_null()) return true;  // a document without records
    if (!records->is_object()) {
        reason = std::string("\"SaveDatas\" is ") + records->type_name() + ", not an object";
        return false;
    }
    out.SaveDatas.reserve(records->size());
    // Each record is stored as its own JSON text inside a string. Any other value (a record nested
    // as an object, say) is passed on as its JSON text, so the reader can fail that record alone
    // and keep it aside.
    for (const auto& [key, value] : records->items()) {
        // A null record becomes an empty text, which ReadDocument hands to Load like any other but
        // never keeps aside.
        if (value.is_null()) out.SaveDatas.push_back({key, std::string(), true});
        else if (value.is_string()) out.SaveDatas.push_back({key, value.get<std::string>(), true});
        else out.SaveDatas.push_back({key, value.dump(), false});
    }
    return true;
}

// False tells the caller not to write this document: either the store failed to read it, or a
// value of another type couldn't be copied aside. A missing or empty document is a normal first
// start and gives true.
bool SaveManager::ReadDocument(const char* key, RecordMap& map) {
    auto& store = Store();
    std::string text;
    switch (store.ReadString(key, text)) {
        case Engine::PreferencesStore::ReadStatus::Missing: return true;
        case Engine::PreferencesStore::ReadStatus::Failed:
            Engine::Log::Error("Save document {0} can't be read from the store; its records start from defaults and "
                               "the stored document is not written over in this run",
                               key);
            return false;
        case Engine::PreferencesStore::ReadStatus::OtherType: {
            // Not text at all (a number, a blob): copied as stored, so nothing of it is lost.
            std::string backup = std::string(key) + CORRUPT_SUFFIX;
            // Looks for a free name so that earlier copies survive: the plain suffix first, then
            // the suffix with ".2", ".3" and so on.
            for (int n = 2; store.HasKey(backup); ++n) backup = std::string(key) + CORRUPT_SUFFIX + "." + std::to_string(n);
            if (!store.CopyKey(key, backup)) {
                Engine::Log::Error("Save document {0} is stored as another type and couldn't be kept aside; it is not "
                                   "written over in this run",
                                   key);
                return false;
            }
            Engine::Log::Error("Save document {0} is stored as another type, not text; kept under {1}, its records "
                               "start from defaults",
                               key, backup);
            return true;
        }
        case Engine::PreferencesStore::ReadStatus::Found: break;
    }
    if (text.empty()) return true;

    HelpSaveDatas document;
    std::string reason;
    if (!ParseDocument(text, document, reason)) {
        KeepUnreadable(key, text, reason);
        return true;
    }
    // Record keys to their places, so a document with very many unknown keys reads in linear time.
    std::unordered_map<std::string_view, size_t> index;
    // The views point into the key strings of `map`, so entries must not be added, removed or
    // moved while the index is in use; the loop below replaces only the record pointers.
    for (size_t i = 0; i < map.size(); ++i) index.emplace(map[i].first, i);
    size_t unknown = 0;
    for (const auto& [recordKey, recordText, isText] : document.SaveDatas) {
        const auto found = index.find(recordKey);
        if (found == index.end()) {
            // One line each for the first few; a flood of keys is summed up below.
            if (++unknown <= kUnknownKeysLogged) Engine::Log::Warning("Unknow key {0}, value : {1}", recordKey, Engine::LogExcerpt(recordText));
            continue;
        }
        auto& record = map[found->second].second;
        if (isText) {
            const std::shared_ptr<ISaveData> loaded = record->Load(recordText);
            // A different pointer means Load produced a new record, which takes the old one's
            // place. The same pointer with a non-empty text means the text was not taken, and it
            // falls through to be kept aside; an empty text has nothing to keep.
            if (loaded != record || recordText.empty()) {
                record = loaded;
                continue;
            }
        } else {
            Engine::Log::Error("Save Exception record {0} is stored as {1}, not as a JSON text", recordKey, Engine::LogExcerpt(recordText));
        }
        // Load kept the defaults (and said why): the text goes aside before the next save replaces it.
        const std::string backup = KeepAside(std::string(key) + "." + recordKey + CORRUPT_SUFFIX, recordText);
        if (!backup.empty())
            Engine::Log::Error("Save record {0} of {1} can't be read; kept under {2}, it starts from defaults", recordKey,
                               key, backup);
        else
            Engine::Log::Error("Save record {0} of {1} can't be read and couldn't be kept aside", recordKey, key);
    }
    // With 25 unknown keys, 20 have their own line and this one reports the other 5.
    if (unknown > kUnknownKeysLogged)
        Engine::Log::Warning("Save document {0}: {1} more unknown keys; they are dropped at the next save", key,
                             unknown - kUnknownKeysLogged);
    return true;
}

// Stores `text` under the first free name and returns that name, or an empty string if the store
// refuses. A copy with the same text is reused, so a record that stays unreadable over many starts
// doesn't pile up copies. If `base` holds A and `base`.2 holds B, then B returns `base`.2 and C is
// written to `base`.3.
std::string SaveManager::KeepAside(const std::string& base, const std::string& text) {
    auto& store = Store();
    std::string backup = base;
    for (int n = 2; store.HasKey(backup); ++n) {
        if (store.GetString(backup) == text) return backup;  // already kept
        backup = base + "." + std::to_string(n);
    }
    return store.SetString(backup, text) ? backup : std::string();
}

// The next save would overwrite the document, so a copy goes aside first; its records start from
// their defaults, as if the document were absent.
void SaveManager::KeepUnreadable(const char* key, const std::string& text, const std::string& reason) {
    const std::string backup = KeepAside(std::string(key) + CORRUPT_SUFFIX, text);
    if (backup.empty()) {
        Engine::Log::Error("Save document {0} can't be read ({1}) and couldn't be kept aside; its records start from defaults",
                           key, reason);
        return;
    }
    Engine::Log::Error("Save document {0} can't be read ({1}); kept under {2}, its records start from defaults", key,
                       reason, backup);
}

// Only records in the map are written, which is why unknown keys vanish at the next save. The JSON
// type keeps insertion order, so the records follow the order of the map.
std::string SaveManager::WriteDocument(const RecordMap& map) {
    SaveJsonValue records = SaveJsonValue::object();
    for (const auto& [key, record] : map) records[key] = record->Save();
    SaveJsonValue document = SaveJsonValue::object();
    document["SaveDatas"] = std::move(records);
    return SaveJson::Dump(document);
}

// Writes both documents or neither. True means the batch was committed; on false the records in
// memory are unchanged and a retry is pending, except when the records were never set up.
bool SaveManager::ForceSave() {
    // Before the documents were read a save would replace them with empty ones.
    if (_saveDates.empty()) {
        Engine::Log::Error("SaveManager: save asked for before the save documents were read; nothing is written");
        return false;
    }
    // Taken before the attempt, so that failed saves also start the waiting time in Tick anew.
    _lastAttempt = Engine::Time::unscaledTimeAsDouble();
    // Both texts are finished before the batch opens, so nothing is written while records are
    // still being turned into text.
    const std::string main = WriteDocument(_saveDates);
    const std::string local = WriteDocument(_localSaveDates);

    auto& store = Store();
    Engine::PreferencesStore::Batch batch(store);
    // A document flagged unread counts as written without touching the store, so it can't block
    // the other one. If the main document fails, the local one isn't tried.
    const bool written = (_mainUnread || store.SetString(SAVE_KEY, main)) &&
                         (_localUnread || store.SetString(LOCAL_SAVE_KEY, local));
    // Commit is reached only when both writes succeeded; a refusal at either stage rolls the batch
    // back.
    if (!written || !batch.Commit()) {
        batch.Rollback();
        // The flag still holds the outcome of the previous attempt, so only the first failure in a
        // row is logged. It must be tested before it is set below.
        if (!_savePending)
            Engine::Log::Warning("Save failed; the documents stored before stay, and the save is tried again every {0} s "
                                 "and at every change",
                                 RETRY_SECONDS);
        _savePending = true;
        return false;
    }
    if (_savePending) Engine::Log::Info("Saved after an earlier save had failed");
    _savePending = false;
    // The sizes are checked only after a successful save and don't affect its result.
    CheckSize(main);
    CheckSize(local);
    return true;
}

// Does nothing unless a save has failed; ForceSave itself clears the flag on success.
void SaveManager::Tick() {
    if (_savePending && Engine::Time::unscaledTimeAsDouble() - _lastAttempt >= RETRY_SECONDS) ForceSave();
}

// Makes a last attempt without waiting for the retry interval. It covers failed saves only:
// changes for which ForceSave was never called aren't written here.
void SaveManager::Dispose() {
    if (_savePending && !ForceSave())
        Engine::Log::Error("Save failed at shutdown; the documents stored before stay");
}

// Logs at most one message per document: 600 gives the warning, 800 the error, and exactly 512
// nothing.
void SaveManager::CheckSize(const std::string& document) {
    const double kilobytes = Utf16Kilobytes(document);
    if (kilobytes > kErrorKilobytes)
        Engine::Log::Error("SaveData have size {0}!!! IOS have limits total 1Mb for iCloud", kilobytes);
    else if (kilobytes > kWarnKilobytes)
        Engine::Log::Warning("SaveData have size {0}!!! IOS have limits total 1Mb for iCloud", kilobytes);
}

// The keys are copied in map order, so the list stays valid after the map changes.
std::vector<std::string> SaveManager::KeysOf(const RecordMap& map) {
    std::vector<std::string> keys;
    keys.reserve(map.size());
    for (const auto& entry : map) keys.push_back(entry.first);
    return keys;
}

}  // namespace Kerfuzz::Save
