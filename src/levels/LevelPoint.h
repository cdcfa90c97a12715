#pragma once
// A place a level puts characters: an object of the scene (its position and facing) or a fixed
// position written straight into the scene data. Lists of them are read from either form:
//   "StartPositions": ["Start/P0", [0, 0.1, -40], ...]
#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>
#include <vector>

namespace Engine {
class ComponentReader;
class Transform;
}  // namespace Engine

namespace Kerfuzz::Level {

struct LevelPoint {
    /// The object marking the place, or null for a fixed position.
    Engine::Transform* transform = nullptr;
    glm::vec3 position{0.0f};

    glm::vec3 Position() const;
    /// Read one point from a path (object) or a [x, y, z] array; false on anything else.
    static bool Read(Engine::ComponentReader& r, const char* field, const nlohmann::json& value, LevelPoint& out);
    /// Reads a list field; a bad entry is logged and left out. The list is sized once, so the object
    /// references resolved after the load land in place.
    static void ReadList(Engine::ComponentReader& r, const char* field, std::vector<LevelPoint>& out);
};

}  // namespace Kerfuzz::Level
