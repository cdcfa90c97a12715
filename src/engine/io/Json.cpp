#include "engine/io/Json.h"

#include <fstream>
#include <sstream>

namespace Engine {

bool ParseJson(std::string_view text, nlohmann::json& out, std::string_view source) {
    try {
        out = nlohmann::json::parse(text);
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // The parser's message carries the line and column.
        Log::Error("{0}: invalid JSON: {1}", source, e.what());
        return false;
    }
}

bool ReadJsonFile(const std::filesystem::path& path, nlohmann::json& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Log::Error("Can't open JSON file {0}", path.string());
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        Log::Error("Can't read JSON file {0}", path.string());
        return false;
    }
    return ParseJson(text.str(), out, path.string());
}

}  // namespace Engine
