#pragma once
// Results and commands of the physics queries.
#include <cstdint>
#include <glm/glm.hpp>

namespace Engine {

class Collider;
class Rigidbody;
class Transform;

/// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction : int32_t {
    UseGlobal = 0,  ///< follow Physics::queriesHitTriggers()
    Ignore = 1,
    Collide = 2,
};

struct RaycastHit {
    glm::vec3 point{0.0f};   ///< world point where the ray or swept shape touched the collider
    glm::vec3 normal{0.0f};  ///< surface normal there; zero when nothing was hit
    float distance = 0.0f;   ///< distance travelled from the origin along the direction
    Collider* collider = nullptr;

    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

/// Layer masks: bit n stands for layer n.
namespace LayerMask {
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int32_t AllLayers = ~0;
/// Every layer but "Ignore Raycast" (layer 2): the default of every query.
inline constexpr int32_t DefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
}  // namespace LayerMask

/// One sphere cast of a batch (Physics::SphereCastBatch).
struct SphereCastCommand {
    glm::vec3 origin{0.0f};
    float radius = 0.0f;
    glm::vec3 direction{0.0f, -1.0f, 0.0f};
    float distance = 0.0f;
    int32_t layerMask = LayerMask::DefaultRaycastLayers;
    QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal;
};

}  // namespace Engine
