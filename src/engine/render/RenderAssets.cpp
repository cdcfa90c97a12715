/*
 * Turns relative asset names into paths of existing files and reads them as text. Resolve checks
 * the name, then tries the assets folder before the generated one, so an asset hides a generated
 * file of the same name.
 */
#include "engine/render/RenderAssets.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/io/AssetDatabase.h"

namespace Engine {

void RenderAssets::SetGeneratedRoot(std::string path) { Paths::SetGeneratedDir(std::move(path)); }

const std::string& RenderAssets::GeneratedRoot() { return Paths::GeneratedRoot(); }

bool RenderAssets::IsSafeName(std::string_view relativePath) {
    if (relativePath.empty() || relativePath.front() == '/' || relativePath.find('\\') != std::string_view::npos)
        return false;
    // Refuses two dots in a row anywhere, so "a..b" fails as well as "../a".
    return relativePath.find("..") == std::string_view::npos;
}

std::string RenderAssets::Resolve(std::string_view relativePath) {
    if (!IsSafeName(relativePath)) {
        Log::Error("'{0}' is not a valid asset name", relativePath);
        return {};
    }
    // With an error code, a failed file query counts as "not there" instead of throwing.
    std::error_code ec;
    const std::filesystem::path roots[] = {AssetDatabase::Root(), std::filesystem::path(GeneratedRoot())};
    for (const auto& root : roots) {
        auto p = root / relativePath;
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

bool RenderAssets::ReadText(std::string_view relativePath, std::string& out) {
    const std::string path = Resolve(relativePath);
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Tests the input stream, not `text`: an empty file still succeeds with an empty string. On
    // failure `out` is left as it was.
    if (!in) return false;
    out = std::move(text).str();
    return true;
}

}  // namespace Engine
