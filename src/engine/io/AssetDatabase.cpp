#include "engine/io/AssetDatabase.h"

#include <fstream>
#include <sstream>

namespace Engine {
namespace {
std::filesystem::path& RootPath() {
    static std::filesystem::path root = "assets";
    return root;
}
}  // namespace

void AssetDatabase::SetRoot(const std::filesystem::path& root) { RootPath() = root; }

const std::filesystem::path& AssetDatabase::Root() { return RootPath(); }

std::filesystem::path AssetDatabase::PathOf(std::string_view relativePath) { return RootPath() / relativePath; }

bool AssetDatabase::Load(std::string_view relativePath, std::string& out, std::string& error) {
    const auto path = PathOf(relativePath);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "the file is missing";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        error = "the file cannot be read";
        return false;
    }
    out = std::move(text).str();
    return true;
}

bool AssetDatabase::Parse(std::string_view relativePath, nlohmann::json& out, std::string& error) {
    std::string text;
    if (!Load(relativePath, text, error)) return false;
    try {
        out = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        error = std::string("not valid JSON (") + e.what() + ")";
        out = nullptr;
        return false;
    }
    return true;
}

bool AssetDatabase::ReadText(std::string_view relativePath, std::string& out) {
    std::string error;
    if (Load(relativePath, out, error)) return true;
    Log::Error("Cannot read {0}: {1}", PathOf(relativePath).string(), error);
    return false;
}

bool AssetDatabase::ReadJson(std::string_view relativePath, nlohmann::json& out) {
    std::string error;
    if (Parse(relativePath, out, error)) return true;
    Log::Error("Cannot read {0}: {1}", PathOf(relativePath).string(), error);
    return false;
}

}  // namespace Engine
