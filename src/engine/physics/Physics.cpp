/*
 * Forwards the static physics API to the single PhysicsWorld, which Get() builds on first use and
 * Instance() merely looks up. Ray, sphere and overlap queries call SyncForQuery before they
 * search, so that they see pending components and transforms moved by code; the batch leaves that
 * sync to the world. Install ties the world to the fixed-step hooks and to gravity changes, and
 * Shutdown undoes both before it destroys the world.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/PhysicsSettings.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

namespace {
using detail::PhysicsWorld;

// Being a plain function gives the hook an address, which HookInstalled and Shutdown can find
// again inside the type-erased entries.
void StepHook() { PhysicsWorld::Get().Step(Time::fixedDeltaTime()); }

bool HookInstalled() {
    // target() gives null for a hook that holds another kind of callable, so lambdas are passed
    // over and only a pointer equal to StepHook counts.
    for (const auto& h : Loop::hooks().physicsStep)
        if (auto* f = h.target<void (*)()>(); f && *f == &StepHook) return true;
    return false;
}
}  // namespace

void Physics::Install() {
    PhysicsWorld& w = PhysicsWorld::Get();
    w.SetGravity(PhysicsSettings::gravity());
    // The listener asks Instance() rather than Get(), so a gravity change without a world does not
    // create one.
    PhysicsSettings::SetGravityListener([](const glm::vec3& g) {
        if (auto* world = PhysicsWorld::Instance()) world->SetGravity(g);
    });
    if (!HookInstalled()) Loop::hooks().physicsStep.push_back(&StepHook);
}

void Physics::Shutdown() {
    // The listener and the hook go before the world does: a StepHook left in the list would call
    // Get() and build a new world at the next step.
    PhysicsSettings::SetGravityListener(nullptr);
    auto& hooks = Loop::hooks().physicsStep;
    std::erase_if(hooks, [](const Loop::Hook& h) {
        auto* f = h.target<void (*)()>();
        return f && *f == &StepHook;
    });
    PhysicsWorld::DestroyInstance();
}

void Physics::Simulate(float dt) { PhysicsWorld::Get().Step(dt); }
void Physics::SyncTransforms() { PhysicsWorld::Get().Sync(); }

glm::vec3 Physics::gravity() { return PhysicsSettings::gravity(); }
void Physics::SetGravity(const glm::vec3& g) {
    PhysicsSettings::SetGravity(g);
    // Set directly as well, so the change reaches the world even when Install has registered no
    // listener.
    if (auto* w = PhysicsWorld::Instance()) w->SetGravity(g);
}

bool Physics::queriesHitTriggers() { return PhysicsWorld::Get().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool value) { PhysicsWorld::Get().queriesHitTriggers = value; }

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { PhysicsWorld::Get().IgnoreLayerCollision(a, b, ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) {
    // A layer outside 0..31 answers false, meaning not ignored, before the world is asked.
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return !PhysicsWorld::Get().LayersCollide(a, b);
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                      int32_t layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld& w = PhysicsWorld::Get();
    w.SyncForQuery();
    // A hit without a list makes the world keep just the nearest; RaycastAll passes the reverse.
    return w.Raycast(origin, direction, maxDistance, layerMask, triggers, &hit, nullptr);
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                            int32_t layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld& w = PhysicsWorld::Get();
    w.SyncForQuery();
    std::vector<RaycastHit> all;
    w.Raycast(origin, direction, maxDistance, layerMask, triggers, nullptr, &all);
    return all;
}

bool Physics::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                         float maxDistance, int32_t layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld& w = PhysicsWorld::Get();
    w.SyncForQuery();
    return w.SphereCast({origin, radius, direction, maxDistance, layerMask, triggers}, hit);
}

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& position, float radius, int32_t layerMask,
                                              QueryTriggerInteraction triggers) {
    PhysicsWorld& w = PhysicsWorld::Get();
    w.SyncForQuery();
    return w.OverlapSphere(position, radius, layerMask, triggers, false);
}

bool Physics::CheckSphere(const glm::vec3& position, float radius, int32_t layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld& w = PhysicsWorld::Get();
    w.SyncForQuery();
    // The final true lets the search skip its remaining candidates after the first match, as only
    // emptiness matters here.
    return !w.OverlapSphere(position, radius, layerMask, triggers, true).empty();
}

void Physics::SphereCastBatch(std::span<const SphereCastCommand> commands, std::span<RaycastHit> results) {
    PhysicsWorld::Get().SphereCastBatch(commands, results);
}

int Physics::workerCount() { return PhysicsWorld::Get().workerCount(); }

// Small accessors of the shared records.
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }
Transform* Collision::transform() const { return gameObject ? &gameObject->transform() : nullptr; }

}  // namespace Engine
