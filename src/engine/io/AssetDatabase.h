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
#include "engine/io/JsonFields.h"

namespace Engine {

class AssetDatabase {
public:
    /// Folder that relative asset paths start from ("assets" until set).
    static void SetRoot(const std::filesystem::path& root);
    static const std::filesystem::path& Root();
    static std::filesystem::path PathOf(std::string_view relativePath);

    /// Whole file as text; on failure logs an error naming the file and returns false.
    static bool ReadText(std::string_view relativePath, std::string& out);
    /// Parsed JSON document; on a missing or malformed file logs an error naming the file
    /// (and the parser's message) and returns false.
    static bool ReadJson(std::string_view relativePath, nlohmann::json& out);

    /// A configuration object read with T's from_json. A missing or malformed file logs one error
    /// naming it and yields a default T so the game keeps running; field errors are reported by
    /// JsonReadField with this file's name.
    template <class T>
    static std::shared_ptr<T> LoadConfig(std::string_view relativePath) {
        static_assert(std::is_default_constructible_v<T>, "a configuration object needs defaults");
        auto config = std::make_shared<T>();
        const std::string file = PathOf(relativePath).string();
        nlohmann::json document;
        std::string error;
        if (!Parse(relativePath, document, error)) {
            Log::Error("Cannot load config {0}: {1}; using defaults", file, error);
            return config;
        }
        JsonSourceScope scope(file);
        try {
            document.get_to(*config);
        } catch (const nlohmann::json::exception& e) {
            Log::Error("Cannot load config {0}: {1}; using defaults", file, e.what());
            config = std::make_shared<T>();
        }
        return config;
    }

private:
    static bool Load(std::string_view relativePath, std::string& out, std::string& error);
    static bool Parse(std::string_view relativePath, nlohmann::json& out, std::string& error);
};

}  // namespace Engine
