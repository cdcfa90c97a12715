#pragma once
// Expands an arena page into the scene data of a floor level:
//   "kind": "hexagon" — stacked floors of hexagon tiles (one inactive template per floor, top floor
//     first), each tile with its step and jump neighbours worked out from the layout, start positions
//     on the top floor, a fall collider under everything;
//   "kind": "party" — a round arena with an obstacle path across it, the obstacle templates, the
//     difficulty curve, start positions, optional fruit cannons round the rim, a fall collider below;
//   "kind": "crown" — a round arena with pillars, crowns with their way points, start places (one per
//     crown first), the change burst and a fall catcher;
//   "kind": "football" — a walled pitch with a goal at each end, a side per end with its places, one
//     or two balls.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace KerfuzzTools {

/// The floor's layer, the only one the navigation surface reads (obstacles, props and triggers have
/// layers of their own, see SceneData).
constexpr int kFloorLayer = 0;

class Arena {
public:
    /// The scene data of `page`; errors are written to `errors` (the result is then empty).
    static nlohmann::json Expand(const nlohmann::json& page, std::vector<std::string>& errors);
};

}  // namespace KerfuzzTools
