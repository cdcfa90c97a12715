#pragma once
// Expands a course page (a list of segments: start pad, ramp, gap, swinging beams, turntable, belt,
// sliders, cannons, checkpoint, finish ...) into the scene data of a race level. The course runs
// along +x from the origin; each segment starts where the one before it ended. The tool places what
// a race needs around the geometry: start positions, checkpoints with spawn points, drop triggers,
// the finish line, the bots' point clouds and jump triggers, and the navigation links over gaps.
//
// A page: "width" (of the course, default 11), "palette" (floor colours, cycled per segment), "trim",
// "obstacle", "ground" (colours), "sky" ({"top", "horizon", "bottom", "ambient"}), and "segments", each
// {"type": ..., fields}; lengths run along the course:
//   start {length, width, rows, columns}      the grid of start positions and the first checkpoint
//   floor {length, width}                     steps {count, rise per step (negative: down), run}
//   ramp {length, rise}                       gap {length, drop}: jump trigger, links, drop trigger
//   swing {count, spacing, period, rails}     sweeper {length, speed in degrees/s, rails}
//   slider {count, spacing, time}             turntable {radius, speed in degrees/s, posts}
//   conveyor {length, speed in units/s}       bumpers {length, rows}
//   bridges {length, count, bridgeWidth}      cannons {length, count, force, minPeriod, maxPeriod, rails}
//   checkpoint {length}                       finish {length, width}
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
