/*
 * Keeps one root folder for the whole process and resolves asset paths at each call, so SetRoot
 * affects only the loads that follow it.
 */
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

bool AssetDatabase::ReadText(std::string_view relativePath, std::string& out) {
    const auto path = PathOf(relativePath);
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    // On some systems a directory opens as a stream, so the file type is checked as well; passing
    // ec makes a failed check return false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec) || !in) {
        Log::Error("Can't open file {0}", path.string());
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        Log::Error("Can't read file {0}", path.string());
        return false;
    }
    // Assigned only after the whole read, so out keeps its old text on failure.
    out = std::move(text).str();
    return true;
}

}  // namespace Engine
