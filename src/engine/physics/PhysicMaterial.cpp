/*
 * Combines the friction or bounciness of two touching surfaces and reads materials from JSON.
 */
#include "engine/physics/PhysicMaterial.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace Engine {

namespace {
// The precedence differs from the enum's numbers: Multiply is 1 and Minimum 2, yet Multiply ranks
// higher.
int Rank(PhysicMaterialCombine m) {
    switch (m) {
        case PhysicMaterialCombine::Average: return 0;
        case PhysicMaterialCombine::Minimum: return 1;
        case PhysicMaterialCombine::Multiply: return 2;
        case PhysicMaterialCombine::Maximum: return 3;
    }
    // Reached by a number outside the enum, which from_json lets through; Combine then falls back
    // to the average if that mode is picked.
    return 0;
}
}  // namespace

float PhysicMaterial::Combine(float a, PhysicMaterialCombine ma, float b, PhysicMaterialCombine mb) {
    // 0.6 with Average against 0.2 with Multiply is multiplied, giving 0.12.
    switch (Rank(ma) >= Rank(mb) ? ma : mb) {
        case PhysicMaterialCombine::Average: return (a + b) * 0.5f;
        case PhysicMaterialCombine::Minimum: return std::min(a, b);
        case PhysicMaterialCombine::Multiply: return a * b;
        case PhysicMaterialCombine::Maximum: return std::max(a, b);
    }
    return (a + b) * 0.5f;
}

// A missing key keeps the value m already has.
void from_json(const nlohmann::json& j, PhysicMaterial& m) {
    m.dynamicFriction = j.value("dynamicFriction", m.dynamicFriction);
    m.staticFriction = j.value("staticFriction", m.staticFriction);
    m.bounciness = j.value("bounciness", m.bounciness);
    m.frictionCombine = static_cast<PhysicMaterialCombine>(j.value("frictionCombine", static_cast<int>(m.frictionCombine)));
    m.bounceCombine = static_cast<PhysicMaterialCombine>(j.value("bounceCombine", static_cast<int>(m.bounceCombine)));
}

}  // namespace Engine
