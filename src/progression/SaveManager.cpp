#include "progression/SaveManager.h"

#include <cstdint>
#include <string_view>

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
    uint64_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) == 0x80) continue;  // continuation byte
        units += byte >= 0xF0 ? 2 : 1;        // four-byte sequences need a surrogate pair
    }
    return static_cast<double>(units * 2) / 1024.0;
}

constexpr double kWarnKilobytes = 512;
constexpr double kErrorKilobytes = 768;

}  // namespace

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

    ReadDocument(SAVE_KEY, _saveDates);
    ReadDocument(LOCAL_SAVE_KEY, _localSaveDates);
    Engine::Log::Info("SaveManager initialized");
}

Engine::PreferencesStore& SaveManager::Store() { return _store ? *_store : Engine::PreferencesStore::Instance(); }

ISaveData* SaveManager::Find(const std::string& key) const {
    for (const RecordMap* map : {&_saveDates, &_localSaveDates})
        for (const auto& [recordKey, record] : *map)
            if (recordKey == key) return record.get();
    return nullptr;
}

bool SaveManager::ParseDocument(const std::string& text, HelpSaveDatas& out, std::string& reason) {
    SaveJsonValue document;
    try {
        document = SaveJsonValue::parse(text);
    } catch (const std::exception& e) {
        reason = e.what();
        return false;
    }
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
    for (const auto& [key, value] : records->items()) {
        // Each record is stored as its own JSON text inside a string; a nested object comes from an
        // incompatible writer and would be lost if read record by record.
        if (value.is_null()) out.SaveDatas.emplace_back(key, std::string());
        else if (value.is_string()) out.SaveDatas.emplace_back(key, value.get<std::string>());
        else {
            reason = "record \"" + key + "\" is " + value.type_name() + ", not a JSON text";
            return false;
        }
    }
    return true;
}

void SaveManager::ReadDocument(const char* key, RecordMap& map) {
    const std::string text = Store().GetString(key, "");
    if (text.empty()) return;

    HelpSaveDatas document;
    std::string reason;
    if (!ParseDocument(text, document, reason)) {
        KeepUnreadable(key, text, reason);
        return;
    }
    for (const auto& [recordKey, recordText] : document.SaveDatas) {
        auto it = map.begin();
        while (it != map.end() && it->first != recordKey) ++it;
        if (it == map.end()) {
            Engine::Log::Warning("Unknow key {0}, value : {1}", recordKey, recordText);
            continue;
        }
        it->second = it->second->Load(recordText);
    }
}

// The next save would overwrite the document, so a copy goes aside first; its records start from
// their defaults, as if the document were absent.
void SaveManager::KeepUnreadable(const char* key, const std::string& text, const std::string& reason) {
    auto& store = Store();
    std::string backup = std::string(key) + CORRUPT_SUFFIX;
    for (int n = 2; store.HasKey(backup) && store.GetString(backup) != text; ++n)
        backup = std::string(key) + CORRUPT_SUFFIX + "." + std::to_string(n);
    if (!store.SetString(backup, text)) {
        Engine::Log::Error("Save document {0} can't be read ({1}) and couldn't be kept aside; its records start from defaults",
                           key, reason);
        return;
    }
    Engine::Log::Error("Save document {0} can't be read ({1}); kept under {2}, its records start from defaults", key,
                       reason, backup);
}

std::string SaveManager::WriteDocument(const RecordMap& map) {
    SaveJsonValue records = SaveJsonValue::object();
    for (const auto& [key, record] : map) records[key] = record->Save();
    SaveJsonValue document = SaveJsonValue::object();
    document["SaveDatas"] = std::move(records);
    return SaveJson::Dump(document);
}

void SaveManager::ForceSave() {
    // Before the documents were read a save would replace them with empty ones.
    if (_saveDates.empty()) {
        Engine::Log::Error("SaveManager: save asked for before the save documents were read; nothing is written");
        return;
    }
    const std::string main = WriteDocument(_saveDates);
    const std::string local = WriteDocument(_localSaveDates);

    auto& store = Store();
    Engine::PreferencesStore::Batch batch(store);
    const bool written = store.SetString(SAVE_KEY, main) && store.SetString(LOCAL_SAVE_KEY, local);
    if (!written || !batch.Commit()) {
        batch.Rollback();
        Engine::Log::Error("Save failed; the documents stored before stay");
        return;
    }
    CheckSize(main);
    CheckSize(local);
}

void SaveManager::CheckSize(const std::string& document) {
    const double kilobytes = Utf16Kilobytes(document);
    if (kilobytes > kErrorKilobytes)
        Engine::Log::Error("SaveData have size {0}!!! IOS have limits total 1Mb for iCloud", kilobytes);
    else if (kilobytes > kWarnKilobytes)
        Engine::Log::Warning("SaveData have size {0}!!! IOS have limits total 1Mb for iCloud", kilobytes);
}

std::vector<std::string> SaveManager::KeysOf(const RecordMap& map) {
    std::vector<std::string> keys;
    keys.reserve(map.size());
    for (const auto& entry : map) keys.push_back(entry.first);
    return keys;
}

}  // namespace Kerfuzz::Save
