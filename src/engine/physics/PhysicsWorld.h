#pragma once
// The Bullet world behind Engine::Physics (module internals): registration of colliders and
// bodies, transform sync, stepping, contact bookkeeping and queries.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsState.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/WorkerPool.h"

namespace Engine {
class Collider;
class Rigidbody;
}  // namespace Engine

namespace Engine::detail {

class PhysicsWorld {
public:
    /// The world, created on first use.
    static PhysicsWorld& Get();
    /// The world if one exists.
    static PhysicsWorld* Instance();
    static void DestroyInstance();

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Components report their life here.
    void Enable(Collider& c);
    void Disable(Collider& c);
    void ShapeChanged(Collider& c);
    void Enable(Rigidbody& rb);
    void Disable(Rigidbody& rb);
    void BodyChanged(Rigidbody& rb);

    void Sync();
    /// Sync unless nothing can have changed since the last one in this frame.
    void SyncForQuery();
    void Step(float dt);

    void SetGravity(const glm::vec3& g);
    glm::vec3 gravity() const { return gravity_; }
    bool queriesHitTriggers = true;
    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool LayersCollide(int a, int b) const { return (matrix_[a & 31] >> (b & 31)) & 1u; }

    // Queries (PhysicsQueries.cpp). The sphere cast is safe to run from several threads at once.
    bool Raycast(const glm::vec3& origin, const glm::vec3& dir, float maxDistance, int32_t mask,
                 QueryTriggerInteraction qti, RaycastHit* hit, std::vector<RaycastHit>* all) const;
    bool SphereCast(const SphereCastCommand& cmd, RaycastHit& hit) const;
    std::vector<Collider*> OverlapSphere(const glm::vec3& p, float radius, int32_t mask, QueryTriggerInteraction qti,
                                         bool firstOnly) const;
    void SphereCastBatch(std::span<const SphereCastCommand> commands, std::span<RaycastHit> results);
    int workerCount();

    /// Collider of a body's shape part (-1 = the whole shape).
    static Collider* PartCollider(const PhysicsHandle& h, int part);
    bool WantsTriggers(QueryTriggerInteraction qti) const {
        return qti == QueryTriggerInteraction::Collide ||
               (qti == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    }
    btDiscreteDynamicsWorld& bt() { return *world_; }
    const btDbvtBroadphase& broadphase() const { return *broadphase_; }

private:
    struct PairRecord {
        uint64_t a = 0, b = 0;  // collider ids, a < b
        Collider* ca = nullptr;
        Collider* cb = nullptr;
        uint32_t serialA = 0, serialB = 0;
        bool trigger = false;
        // Collision data, in a's view.
        glm::vec3 impulse{0.0f};
        glm::vec3 relativeVelocity{0.0f};
        uint32_t firstContact = 0, contactCount = 0;
        bool operator<(const PairRecord& o) const { return a != o.a ? a < o.a : b < o.b; }
    };
    enum class Phase : uint8_t { Enter, Stay, Exit };

    void RegisterPending();
    void Attach(Collider& c, Rigidbody& rb);
    void MakeStandalone(Collider& c);
    void DropCollider(Collider& c);         // out of the world and of its body
    void RemoveStandaloneObject(Collider& c);
    void RebuildBody(Rigidbody& rb);
    void RebuildStandalone(Collider& c);
    void AddBodyToWorld(Rigidbody& rb);
    void RemoveBodyFromWorld(Rigidbody& rb);
    void Readd(btCollisionObject& o);
    void SyncTransforms();
    void MarkAabbStale(BodyState& s);
    void RefreshStaleAabbs(bool activeToo);
    void WriteBack();
    void GatherContacts();
    void Deliver();
    void DeliverPair(const PairRecord& p, Phase phase, bool checkAlive);
    void SendTo(GameObject& target, GameObject* also, const PairRecord& p, bool viewA, Phase phase);
    bool Valid(const PairRecord& p) const;
    btTransform BodyFrame(const Rigidbody& rb) const;
    btTransform StandaloneFrame(const Collider& c) const;
    Rigidbody* FindBody(Collider& c) const;

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<WorkerPool> pool_;

    std::vector<Collider*> pendingColliders_;
    std::vector<Rigidbody*> pendingBodies_;
    std::vector<Collider*> standalone_;   // static and trigger colliders in the world
    std::vector<Rigidbody*> bodies_;      // live bodies (in the world or waiting for a rebuild)
    std::array<uint32_t, 32> matrix_;
    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};

    /// A trigger pair found touching in this step (parts as in ForEachTouchingPart).
    struct TriggerTouch {
        const btCollisionObject* a;
        const btCollisionObject* b;
        int partA, partB;
    };
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
    void AddRecord(const PhysicsHandle& h0, const PhysicsHandle& h1, Collider* c0, Collider* c1, bool trigger);

    std::vector<TriggerTouch> triggerTouches_;
    std::vector<std::pair<size_t, Phase>> deliverEvents_;
    std::vector<size_t> deliverExits_;
    std::vector<PairRecord> pairs_, previous_;
    std::vector<ContactPoint> contacts_;  // a's view, indexed by PairRecord::firstContact
    Collision scratch_;
    uint64_t removals_ = 0;                // colliders that left the simulation, ever
    int64_t syncedFrame_ = -1;
    bool dirtySinceSync_ = true;
    bool aabbsStale_ = false;  // some body moved without its broadphase box following yet
    uint32_t serialCounter_ = 0;
};

}  // namespace Engine::detail
