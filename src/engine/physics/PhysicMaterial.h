#pragma once
// Surface properties of a collider: friction and bounciness, and how two surfaces combine them.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>

namespace Engine {

/// How the values of two touching surfaces are combined. When the two differ, the one listed
/// later wins (Maximum over Multiply over Minimum over Average).
enum class PhysicMaterialCombine : int32_t { Average = 0, Minimum = 2, Multiply = 1, Maximum = 3 };

struct PhysicMaterial {
    float dynamicFriction = 0.6f;  ///< friction while sliding, 0..1
    float staticFriction = 0.6f;   ///< friction at rest, 0..1
    float bounciness = 0.0f;       ///< 0 = no bounce, 1 = no energy lost
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

    /// Combined value of two surfaces under the stronger of their two modes.
    static float Combine(float a, PhysicMaterialCombine ma, float b, PhysicMaterialCombine mb);
};

void from_json(const nlohmann::json& j, PhysicMaterial& m);

}  // namespace Engine
