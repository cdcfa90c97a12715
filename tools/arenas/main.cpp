// Build-time generator of the floor levels: every page assets/arenas/<Name>.json becomes the level
// scene generated/scenes/<scene>.json (the page's "scene", by default Level_<Name>).
//
// Usage: kz_arena_generator ARENAS_DIR OUTPUT_DIR
#include <string>

#include "../scenegen/SceneData.h"
#include "Arena.h"

int main(int argc, char** argv) {
    return KerfuzzTools::SceneData::ExpandPages(argc, argv, "ARENAS", KerfuzzTools::Arena::Expand, [](const auto& data) {
        return std::to_string(data.value("startPositions", 0)) + " start positions";
    });
}
