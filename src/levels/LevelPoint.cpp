/*
 * Reads places from scene data, given as an object path or three numbers, and returns their
 * position. A path is handed to the reader along with the pointer to fill later, so a point must
 * not move in memory in between.
 */
#include "levels/LevelPoint.h"

#include <nlohmann/json.hpp>

#include "engine/core/JsonMath.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"

namespace Kerfuzz::Level {

glm::vec3 LevelPoint::Position() const { return transform ? transform->position() : position; }

bool LevelPoint::Read(Engine::ComponentReader& r, const char* field, const nlohmann::json& value, LevelPoint& out) {
    if (value.is_string()) {
        r.RefValue(value, field, out.transform);
        return true;
    }
    if (value.is_array() && value.size() == 3) {
        try {
            // Three elements need not be numbers, so a failed conversion is caught and becomes a
            // field error.
            out.position = value.get<glm::vec3>();
            return true;
        } catch (const std::exception& e) {
            r.FieldError(field, e.what());
            return false;
        }
    }
    r.FieldError(field, "expected an object path or a position [x, y, z]");
    return false;
}

void LevelPoint::ReadList(Engine::ComponentReader& r, const char* field, std::vector<LevelPoint>& out) {
    auto it = r.fields().find(field);
    if (it == r.fields().end()) return;
    if (!it->is_array()) {
        r.FieldError(field, "expected a list of points");
        return;
    }
    size_t valid = 0;
    // Counted first so the list has its final size before references are handed out: of five
    // entries with one bad, four slots are made.
    for (const auto& v : *it) valid += (v.is_string() || (v.is_array() && v.size() == 3)) ? 1 : 0;
    out.assign(valid, LevelPoint{});
    size_t i = 0;
    for (const auto& v : *it) {
        if (!(v.is_string() || (v.is_array() && v.size() == 3))) {
            r.FieldError(field, "expected an object path or a position [x, y, z]");
            continue;
        }
        Read(r, field, v, out[i++]);
    }
}

}  // namespace Kerfuzz::Level
