#include "engine/core/Paths.h"

#include <cstdlib>

namespace Engine {

std::string Paths::DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/kerfuzz";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/kerfuzz";
    return "kerfuzz-data";
}

}  // namespace Engine
