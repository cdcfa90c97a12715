// The save documents as the save manager reads them at start-up: the input as a whole document (main
// and local), then as the stored text of one record; every read is followed by a save.
#include <nlohmann/json.hpp>
#include <functional>
#include <string>
#include <utility>

#include "engine/io/PreferencesStore.h"
#include "FuzzTarget.h"
#include "progression/SaveManager.h"

namespace {

void StartWith(const char* key, const std::string& document) {
    Engine::PreferencesStore store(":memory:");
    store.SetString(key, document);
    Kerfuzz::Save::SaveManager manager;
    manager.SetPreferencesStore(store);
    manager.Initialize();
    manager.ForceSave();
    manager.Dispose();
}

}  // namespace

KERFUZZ_FUZZ_TARGET(SaveDocument) {
    using Kerfuzz::Save::SaveManager;
    const std::string text(reinterpret_cast<const char*>(data), size);
    StartWith(SaveManager::SAVE_KEY, text);
    StartWith(SaveManager::LOCAL_SAVE_KEY, text);

    static const auto keys = [] {
        Engine::PreferencesStore store(":memory:");
        SaveManager manager;
        manager.SetPreferencesStore(store);
        manager.Initialize();
        return std::make_pair(manager.MainRecordKeys(), manager.LocalRecordKeys());
    }();
    const auto asRecord = [&](const std::string& key) {
        nlohmann::ordered_json document;
        document["SaveDatas"][key] = text;
        // A stored document is JSON text, so a record's text in it is valid UTF-8.
        return document.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    };
    // One record per input, chosen by the input itself, keeps the runs fast; the corpus covers them all.
    const size_t count = keys.first.size() + keys.second.size();
    if (count == 0) return;
    const size_t pick = std::hash<std::string>{}(text) % count;
    if (pick < keys.first.size()) StartWith(SaveManager::SAVE_KEY, asRecord(keys.first[pick]));
    else StartWith(SaveManager::LOCAL_SAVE_KEY, asRecord(keys.second[pick - keys.first.size()]));
}
