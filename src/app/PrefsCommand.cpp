#include "app/PrefsCommand.h"

#include <charconv>
#include <cstdio>

#include "engine/io/PreferencesStore.h"

namespace Kerfuzz::App {

namespace {
const char* TypeName(Engine::PreferencesStore::ValueType t) {
    switch (t) {
        case Engine::PreferencesStore::ValueType::Int: return "int";
        case Engine::PreferencesStore::ValueType::Float: return "float";
        case Engine::PreferencesStore::ValueType::String: return "string";
    }
    return "?";
}
}  // namespace

int RunPrefsCommand(const std::vector<std::string>& args, const std::string& dbPath) {
    using Engine::PreferencesStore;
    if (!PreferencesStore::Open(dbPath)) {
        std::fprintf(stderr, "kerfuzz: can't open the preferences at %s\n", dbPath.c_str());
        return 1;
    }
    auto& store = PreferencesStore::Instance();
    const std::string& cmd = args.at(1);
    if (cmd == "dump") {
        for (const auto& e : store.Keys()) std::printf("%s\t%s\t%s\n", e.key.c_str(), TypeName(e.type), e.value.c_str());
        return 0;
    }
    const std::string& key = args.at(2);
    if (cmd == "get") {
        for (const auto& e : store.Keys())
            if (e.key == key) {
                std::printf("%s\n", e.value.c_str());
                return 0;
            }
        std::fprintf(stderr, "kerfuzz: no key '%s'\n", key.c_str());
        return 1;
    }
    if (cmd == "delete") {
        if (!store.HasKey(key)) {
            std::fprintf(stderr, "kerfuzz: no key '%s'\n", key.c_str());
            return 1;
        }
        return store.DeleteKey(key) ? 0 : 1;
    }
    // set: an existing key keeps its type; a new one is an int or a float when the text reads as one.
    const std::string& value = args.at(3);
    auto type = PreferencesStore::ValueType::String;
    bool exists = false;
    for (const auto& e : store.Keys())
        if (e.key == key) {
            type = e.type;
            exists = true;
        }
    int32_t i = 0;
    float f = 0;
    const char* b = value.data();
    const char* end = b + value.size();
    const bool isInt = !value.empty() && std::from_chars(b, end, i).ptr == end;
    const bool isFloat = !value.empty() && std::from_chars(b, end, f).ptr == end;
    if (!exists) type = isInt ? PreferencesStore::ValueType::Int
                              : isFloat ? PreferencesStore::ValueType::Float : PreferencesStore::ValueType::String;
    bool ok = false;
    switch (type) {
        case PreferencesStore::ValueType::Int:
            if (!isInt) return std::fprintf(stderr, "kerfuzz: '%s' holds an int\n", key.c_str()), 2;
            ok = store.SetInt(key, i);
            break;
        case PreferencesStore::ValueType::Float:
            if (!isFloat) return std::fprintf(stderr, "kerfuzz: '%s' holds a float\n", key.c_str()), 2;
            ok = store.SetFloat(key, f);
            break;
        case PreferencesStore::ValueType::String: ok = store.SetString(key, value); break;
    }
    return ok ? 0 : 1;
}

}  // namespace Kerfuzz::App
