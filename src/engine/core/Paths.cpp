/*
 * Works out folders from the environment and from where the running program lies.
 */
#include "engine/core/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace Engine {

std::string Paths::DefaultDataDir() {
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/kerfuzz";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/kerfuzz";
    return "kerfuzz-data";
}

const std::string& Paths::GeneratedRoot() {
    std::error_code ec;
    if (std::filesystem::is_directory(generatedDir_, ec)) return generatedDir_;
    // Computed once, on first need; the directory test above runs at each call, so a later
    // SetGeneratedDir still takes effect.
    static const std::string beside = [] {
        std::error_code e;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", e);
        return e ? std::string("generated") : (exe.parent_path() / "generated").string();
    }();
    return beside;
}

}  // namespace Engine
