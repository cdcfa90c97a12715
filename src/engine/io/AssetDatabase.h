#pragma once
// Data files under the assets folder: configuration objects, scenes, tables. Paths are relative
// to the root ("configs/LevelConfig.json").
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/io/Json.h"
#include "engine/io/JsonFields.h"

namespace Engine {

class AssetDatabase {
public:
    /// Folder that relative asset paths start from ("assets" until set).
    static void SetRoot(const std::filesystem::path& root);
    static const std::filesystem::path& Root();
    static std::filesystem::path PathOf(std::string_view relativePath);

    /// Whole file as text; a missing or unreadable file logs an error naming it and returns false.
    static bool ReadText(std::string_view relativePath, std::string& out);
    /// Parsed JSON document; a missing or malformed file logs an error naming it (with the parser's
    /// line and column) and returns false, leaving `out` unchanged.
    static bool ReadJson(std::string_view relativePath, nlohmann::json& out) {
        return ReadJsonFile(PathOf(relativePath), out);
    }

    /// A configuration object read with T's from_json. A missing or malformed file logs one error
    /// naming it and yields a default T, so the game keeps running; field errors are reported by
    /// JsonReadField with this file's name.
    template <class T>
    static std::shared_ptr<T> LoadConfig(std::string_view relativePath) {
        static_assert(std::is_default_constructible_v<T>, "a configuration object needs defaults");
        auto config = std::make_shared<T>();
        const std::string file = PathOf(relativePath).string();
        nlohmann::json document;
        if (!ReadJsonFile(file, document)) return config;
        JsonSourceScope scope(file);
        try {
            document.get_to(*config);
        } catch (const nlohmann::json::exception& e) {
            // A reader that does not go through JsonReadField threw: keep nothing half-read.
            Log::Error("{0}: {1}; the defaults are kept", file, e.what());
            config = std::make_shared<T>();
        }
        return config;
    }
};

}  // namespace Engine
