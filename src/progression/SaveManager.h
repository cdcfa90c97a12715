#pragma once
// Keeps every save record of the player. Records live in two JSON documents of the preferences
// store ("SaveDatas" and "LocalSaveDatas"), each {"SaveDatas": {record key: record JSON text}}; the
// record key is the record's class name. Records are created with their defaults, filled from the
// store once at start-up and handed out live; the service that changes one calls ForceSave.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"
#include "engine/di/TypeName.h"
#include "progression/ISaveData.h"

namespace Engine {
class PreferencesStore;
}

namespace Kerfuzz::Save {

class SaveManager : public Engine::IInitializable {
public:
    static constexpr const char* SAVE_KEY = "SaveDatas";
    static constexpr const char* LOCAL_SAVE_KEY = "LocalSaveDatas";
    /// Appended to a document's key to keep a copy of a document that could not be read.
    static constexpr const char* CORRUPT_SUFFIX = ".corrupt";

    /// The outer form of both documents: record key -> record JSON text, in stored order.
    struct HelpSaveDatas {
        std::vector<std::pair<std::string, std::string>> SaveDatas;
    };

    void Inject(Engine::Container&) {}
    /// Uses `store` instead of the process-wide preferences store (tests, tools). Call before Initialize.
    void SetPreferencesStore(Engine::PreferencesStore& store) { _store = &store; }

    /// Builds every record with its defaults, then reads the main and the local document.
    void Initialize() override;

    /// The live record of type T, or null (logged) when no document has a record of that type.
    template <class T>
    T* GetSaveData() {
        static const std::string key = Engine::ShortTypeName<T>();
        if (ISaveData* record = Find(key)) return dynamic_cast<T*>(record);
        Engine::Log::Error("SaveData type {0} isn't registered", Engine::TypeName<T>());
        return nullptr;
    }

    /// Writes both documents in full, in one transaction: a crash leaves both as they were or both new.
    void ForceSave();

    /// Record keys of each document, in the order they are written.
    std::vector<std::string> MainRecordKeys() const { return KeysOf(_saveDates); }
    std::vector<std::string> LocalRecordKeys() const { return KeysOf(_localSaveDates); }

    /// Parses a stored document's outer form; false with `reason` when it is not one.
    static bool ParseDocument(const std::string& text, HelpSaveDatas& out, std::string& reason);

private:
    using RecordMap = std::vector<std::pair<std::string, std::shared_ptr<ISaveData>>>;

    template <class T>
    static void Add(RecordMap& map) {
        map.emplace_back(Engine::ShortTypeName<T>(), std::make_shared<T>());
    }

    Engine::PreferencesStore& Store();
    ISaveData* Find(const std::string& key) const;
    void ReadDocument(const char* key, RecordMap& map);
    void KeepUnreadable(const char* key, const std::string& text, const std::string& reason);
    static std::string WriteDocument(const RecordMap& map);
    static void CheckSize(const std::string& document);
    static std::vector<std::string> KeysOf(const RecordMap& map);

    Engine::PreferencesStore* _store = nullptr;
    RecordMap _saveDates;
    RecordMap _localSaveDates;
};

}  // namespace Kerfuzz::Save
