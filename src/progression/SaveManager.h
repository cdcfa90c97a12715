#pragma once
// Keeps every save record of the player. Records live in two JSON documents of the preferences
// store ("SaveDatas" and "LocalSaveDatas"), each {"SaveDatas": {record key: record JSON text}}; the
// record key is the record's class name. Records are created with their defaults, filled from the
// store once at start-up and handed out live; the service that changes one calls ForceSave.
// Nothing stored is dropped unread: a record that can't be read is copied aside under its own key
// before its defaults replace it, and a save the disk refused is tried again.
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

class SaveManager : public Engine::IInitializable, public Engine::ITickable, public Engine::IDisposable {
public:
    static constexpr const char* SAVE_KEY = "SaveDatas";
    static constexpr const char* LOCAL_SAVE_KEY = "LocalSaveDatas";
    /// Appended to a document's key to keep a copy of a document that could not be read; a record
    /// that could not be read is kept under "<document key>.<record key>.corrupt".
    static constexpr const char* CORRUPT_SUFFIX = ".corrupt";
    /// Seconds of unscaled time between tries of a save the store refused (disk full, I/O error).
    static constexpr double RETRY_SECONDS = 5;

    /// One entry of a document: the record key and the record's JSON text. `isText` is false for a
    /// value that was not a string (a record nested as an object, a number); `text` then holds that
    /// value's JSON.
    struct RecordText {
        std::string key;
        std::string text;
        bool isText = true;
    };
    /// The outer form of both documents: record key -> record JSON text.
    struct HelpSaveDatas {
        std::vector<RecordText> SaveDatas;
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
    /// False (with a warning) when the store refused the write; it is then tried again every
    /// RETRY_SECONDS and at shutdown until it succeeds. A document that couldn't be read from the
    /// store at start-up is never written over.
    bool ForceSave();
    /// A refused save is waiting to be tried again.
    bool SavePending() const { return _savePending; }

    /// Tries a refused save again once RETRY_SECONDS have passed.
    void Tick() override;
    /// Tries a refused save a last time.
    void Dispose() override;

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
    /// False when the store couldn't be read (the document must then not be written over).
    bool ReadDocument(const char* key, RecordMap& map);
    void KeepUnreadable(const char* key, const std::string& text, const std::string& reason);
    /// Stores `text` under `base` (or "<base>.2", ...) unless the same text is kept there already;
    /// the key used, or "" when the write failed.
    std::string KeepAside(const std::string& base, const std::string& text);
    static std::string WriteDocument(const RecordMap& map);
    static void CheckSize(const std::string& document);
    static std::vector<std::string> KeysOf(const RecordMap& map);

    Engine::PreferencesStore* _store = nullptr;
    RecordMap _saveDates;
    RecordMap _localSaveDates;
    bool _mainUnread = false;   // the stored main document couldn't be read: keep it
    bool _localUnread = false;  // likewise the local one
    bool _savePending = false;
    double _lastAttempt = 0;
};

}  // namespace Kerfuzz::Save
