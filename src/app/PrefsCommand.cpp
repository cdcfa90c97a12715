/*
 * Reads or changes single entries of the preferences file from the command line. Reading commands
 * open the store and print, without preparing or locking the folder. Changing commands first
 * prepare the folder, then lock it, then open the store, and stop at the first step that fails.
 * The helpers print their own message and return the exit code, so callers can return their result
 * directly.
 */
#include "app/PrefsCommand.h"

#include <charconv>
#include <cstdint>
#include <type_traits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/DataDir.h"
#include "engine/io/PreferencesStore.h"

namespace Kerfuzz::App {

namespace {
using Engine::PreferencesStore;

const char* TypeName(PreferencesStore::ValueType t) {
    switch (t) {
        case PreferencesStore::ValueType::Int: return "int";
        case PreferencesStore::ValueType::Float: return "float";
        case PreferencesStore::ValueType::String: return "string";
    }
    return "?";
}

int CantOpen(const PreferencesStore& store, const std::string& path) {
    if (store.OpenFoundDamage())
        std::fprintf(stderr, "kerfuzz: the preferences at %s are damaged (%s); nothing was changed\n", path.c_str(),
                     store.OpenError().c_str());
    else
        std::fprintf(stderr, "kerfuzz: the preferences at %s can't be opened (%s)\n", path.c_str(),
                     store.OpenError().c_str());
    return 1;
}

int NoKey(const std::string& key) {
    std::fprintf(stderr, "kerfuzz: no key '%s'\n", key.c_str());
    return 1;
}

// How a value text reads as a number. A text that has the shape of a number but doesn't fit the
// type is out of range, never 0 or infinity.
enum class Number { No, Yes, OutOfRange };

// The whole text must be used up: "1.5" as an int stops at the dot and gives No, while as a float
// it gives Yes. The end check comes before the range check, because from_chars also runs past all
// the digits of a number that is too big. So "99999999999" as an int is OutOfRange, but
// "99999999999x" is No. A leading plus sign or space also gives No.
template <class T>
Number ReadNumber(const std::string& text, T& out) {
    if (text.empty()) return Number::No;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    if (ptr != end) return Number::No;
    if (ec == std::errc::result_out_of_range) return Number::OutOfRange;
    if (ec != std::errc()) return Number::No;
    // from_chars accepts "inf" and "nan" as floats; they are turned down here, so a new key stores
    // them as text.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(out)) return Number::No;
    return Number::Yes;
}

int Set(PreferencesStore& store, const std::string& key, const std::string& value) {
    // An existing key keeps its type; a new one is an int or a float when the text reads as one.
    auto type = PreferencesStore::ValueType::String;
    bool exists = false;
    for (const auto& e : store.Keys())
        if (e.key == key) {
            type = e.type;
            exists = true;
        }
    int32_t i = 0;
    float f = 0;
    // Both readings are made up front, because "7" reads as an int and as a float and the key's
    // type decides which one is used.
    const Number asInt = ReadNumber(value, i);
    const Number asFloat = ReadNumber(value, f);
    if (!exists) {
        // A whole number too big for an int is refused here, even where a float could hold it
        // roughly: 99999999999 is not stored as a float. "1e99" isn't an int at all and overflows
        // a float, so it is refused as well.
        if (asInt == Number::OutOfRange || (asInt == Number::No && asFloat == Number::OutOfRange)) {
            std::fprintf(stderr, "kerfuzz: %s is out of range for a stored number\n", value.c_str());
            return 2;
        }
        // Int is tried first, so "7" becomes an int, "7.0" a float and "abc" a string.
        type = asInt == Number::Yes     ? PreferencesStore::ValueType::Int
               : asFloat == Number::Yes ? PreferencesStore::ValueType::Float
                                        : PreferencesStore::ValueType::String;
    }
    switch (type) {
        case PreferencesStore::ValueType::Int:
            if (asInt == Number::OutOfRange) {
                std::fprintf(stderr, "kerfuzz: %s is out of range for '%s', an int (%d to %d)\n", value.c_str(),
                             key.c_str(), INT32_MIN, INT32_MAX);
                return 2;
            }
            if (asInt != Number::Yes) return std::fprintf(stderr, "kerfuzz: '%s' holds an int\n", key.c_str()), 2;
            return store.SetInt(key, i) ? 0 : 1;
        case PreferencesStore::ValueType::Float:
            if (asFloat == Number::OutOfRange) {
                std::fprintf(stderr, "kerfuzz: %s is out of range for '%s', a float\n", value.c_str(), key.c_str());
                return 2;
            }
            // Whole numbers pass too: "3" for a float key is stored as a float and doesn't change
            // the key's type.
            if (asFloat != Number::Yes) return std::fprintf(stderr, "kerfuzz: '%s' holds a float\n", key.c_str()), 2;
            return store.SetFloat(key, f) ? 0 : 1;
        // A string key takes any text, so "42" stays text here.
        case PreferencesStore::ValueType::String: return store.SetString(key, value) ? 0 : 1;
    }
    return 1;
}

}  // namespace

// args[0] is not read here; args[1] is the action, followed by the key and the value. at() throws
// on a short list, so the caller must have checked the word count. Any action other than dump, get
// or delete is handled as a set, so the caller must check the action as well.
int RunPrefsCommand(const std::vector<std::string>& args, const std::string& dataDir, bool defaultDataDir) {
    const std::string path = dataDir + "/prefs.db";
    const std::string& cmd = args.at(1);
    std::error_code ec;
    const bool present = std::filesystem::exists(path, ec);

    // Looking never changes the store: read-only, and a damaged file is reported, not repaired.
    if (cmd == "dump" || cmd == "get") {
        // A missing file counts as an empty store: dump prints nothing and succeeds, while get
        // reports the missing key.
        if (!present) return cmd == "dump" ? 0 : NoKey(args.at(2));
        PreferencesStore store;
        if (!store.OpenFile(path, PreferencesStore::OpenMode::ReadOnly)) return CantOpen(store, path);
        if (cmd == "dump") {
            for (const auto& e : store.Keys())
                std::printf("%s\t%s\t%s\n", e.key.c_str(), TypeName(e.type), e.value.c_str());
            return 0;
        }
        for (const auto& e : store.Keys())
            if (e.key == args.at(2)) {
                std::printf("%s\n", e.value.c_str());
                return 0;
            }
        return NoKey(args.at(2));
    }

    const std::string& key = args.at(2);
    // This comes before the folder is prepared, so deleting from a store that doesn't exist
    // creates nothing.
    if (cmd == "delete" && !present) return NoKey(key);
    std::string error;
    if (!PrepareDataDir(dataDir, defaultDataDir, error)) return std::fprintf(stderr, "kerfuzz: %s\n", error.c_str()), 1;
    // A running game would write its own copy of its records over a change made now.
    DataDirLock lock;
    // The lock is declared before the store, so the store is destroyed first and the folder is
    // still held while that happens.
    if (!lock.TryLock(dataDir, error)) return std::fprintf(stderr, "kerfuzz: %s\n", error.c_str()), 1;
    PreferencesStore store;
    if (!store.OpenFile(path, PreferencesStore::OpenMode::NoRepair)) return CantOpen(store, path);
    if (cmd == "delete") {
        // The key is looked up first so that a missing one is reported and not taken for a
        // successful delete.
        if (!store.HasKey(key)) return NoKey(key);
        return store.DeleteKey(key) ? 0 : 1;
    }
    return Set(store, key, args.at(3));
}

}  // namespace Kerfuzz::App
