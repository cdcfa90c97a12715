#pragma once
// The physics world: a Bullet simulation stepped at the fixed rate inside the frame loop, with
// layers, a collision matrix and queries.
//
//   Engine::Physics::Install();          // once at start-up (tests: in their fixture)
//   Engine::RaycastHit hit;
//   if (Engine::Physics::Raycast(eye, forward, hit, 50.0f)) ...
//   Engine::Physics::Shutdown();         // tests: after the world is cleared
#include <cstdint>
#include <glm/glm.hpp>
#include <limits>
#include <span>
#include <vector>

#include "engine/physics/RaycastHit.h"

namespace Engine {

class Collider;

class Physics {
public:
    static constexpr int kLayerCount = 32;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    /// Hooks one simulation step into every fixed step of the frame loop and makes the world
    /// follow PhysicsSettings' gravity. Calling it again does nothing.
    static void Install();
    /// Takes every body and collider out, drops the world and its settings (layer matrix,
    /// triggers setting). Components still alive stay out until they are enabled again.
    static void Shutdown();

    /// One step of `dt` seconds: code-moved transforms in, simulation, moved bodies out, then the
    /// trigger and contact callbacks. The frame loop calls it with the fixed step.
    static void Simulate(float dt);
    /// Brings pending colliders and bodies and transforms moved by code into the world now (queries
    /// do this on their own once per frame and after each step).
    static void SyncTransforms();

    static glm::vec3 gravity();
    static void SetGravity(const glm::vec3& g);

    /// Whether queries with QueryTriggerInteraction::UseGlobal report triggers (true by default).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);

    /// Collision matrix: whether bodies on layers a and b pass through each other (and never
    /// trigger each other). Everything collides by default.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);

    /// Nearest collider along a ray. Colliders the ray starts inside are not reported.
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, int32_t layerMask = LayerMask::DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = kInfinity,
                        int32_t layerMask = LayerMask::DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Every collider along the ray (one hit each), nearest first.
    static std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                              float maxDistance = kInfinity,
                                              int32_t layerMask = LayerMask::DefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Nearest collider a sphere touches when swept along `direction`. Colliders the sphere overlaps
    /// where it starts are not reported (so a cast from inside a character ignores it).
    static bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                           float maxDistance = kInfinity, int32_t layerMask = LayerMask::DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Colliders touching or inside the sphere.
    static std::vector<Collider*> OverlapSphere(const glm::vec3& position, float radius,
                                                int32_t layerMask = LayerMask::AllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const glm::vec3& position, float radius, int32_t layerMask = LayerMask::DefaultRaycastLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    /// Runs every command as SphereCast would, spread over the worker threads, and returns when all
    /// are done. results[i] answers commands[i]; a miss leaves a hit with a null collider and a zero
    /// normal. `results` must be at least as long as `commands`.
    static void SphereCastBatch(std::span<const SphereCastCommand> commands, std::span<RaycastHit> results);
    /// Worker threads the batched queries use.
    static int workerCount();
};

}  // namespace Engine
