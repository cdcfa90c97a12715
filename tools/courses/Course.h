#pragma once
// Expands a course page (a list of segments: start pad, ramp, gap, swinging beams, turntable, belt,
// sliders, cannons, checkpoint, finish ...) into the scene data of a race level. The course runs
// along +x from the origin; each segment starts where the one before it ended. The tool places what
// a race needs around the geometry: start positions, checkpoints with spawn points, drop triggers,
// the finish line, the bots' point clouds and jump triggers, and the navigation links over gaps.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace KerfuzzTools {

/// The walkable floor's layer, the only one the navigation surface reads (moving obstacles, props and
/// triggers have layers of their own, see SceneData).
constexpr int kCourseLayer = 0;

class Course {
public:
    /// The scene data of `page`; errors in the page are written to `errors` (the result is then empty).
    static nlohmann::json Expand(const nlohmann::json& page, std::vector<std::string>& errors);
};

}  // namespace KerfuzzTools
