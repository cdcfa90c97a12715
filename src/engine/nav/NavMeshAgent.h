#pragma once
// An agent walking the navigation mesh in the shared crowd (DetourCrowd): it plans a path to its
// destination, steers round the others and, unless updatePosition is off, carries its object along.
// The crowd is updated once per frame, after the per-frame callbacks; desired velocity, corners and
// link state read in a frame are those of the previous update.
//
// The agent leaves the crowd when it is disabled, when the mesh is rebuilt or removed, and goes back
// in (at its object's position, keeping its destination) when it is enabled again or a mesh exists.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/nav/NavMesh.h"

namespace Engine {

namespace detail {
class NavWorld;
}

/// The link an agent is crossing.
struct OffMeshLinkData {
    bool valid = false;
    glm::vec3 startPos{0.0f};  ///< where the agent left the mesh
    glm::vec3 endPos{0.0f};    ///< where it lands
};

class NavMeshAgent final : public Component {
public:
    KERFUZZ_COMPONENT_TYPE(NavMeshAgent)

    // Editor-set; change them through the setters at run time so the crowd hears of it.
    float speed = 3.5f;           ///< top speed, units/s
    float acceleration = 8.0f;    ///< units/s^2
    float radius = 0.4f;          ///< for avoidance, units
    float height = 1.8f;          ///< units
    /// 0 (most important) .. 99 (least): agents of a larger number yield to those of a smaller one.
    int avoidancePriority = 50;
    /// The object follows the agent's simulated position each frame.
    bool updatePosition = true;
    /// Cross off-mesh links by itself (at linkSpeed); off, it stops at the link's start.
    bool autoTraverseOffMeshLink = true;
    /// Speed along a link, units/s; 0 means `speed`.
    float linkSpeed = 0.0f;
    /// Areas its paths may use.
    int32_t areaMask = NavMesh::AllAreas;

    void SetSpeed(float value);
    void SetAcceleration(float value);
    void SetRadius(float value);
    void SetAvoidancePriority(int value);

    /// Plans a path to the nearest mesh point to `target`. False when the agent is not on the mesh or
    /// no mesh point lies near the target; the previous path then stays.
    bool SetDestination(const glm::vec3& target);
    /// The requested target (snapped to the mesh), or zero when none was set or it was reset.
    glm::vec3 destination() const;
    /// Stops following the path (the destination becomes zero).
    void ResetPath();
    /// Moves the agent to the mesh point nearest `position` (its object too) without walking there;
    /// it keeps its destination. False, and the agent off the mesh, when no point is near.
    bool Warp(const glm::vec3& position);

    /// In the crowd on a polygon of the mesh.
    bool isOnNavMesh() const;
    /// Crossing a link (or waiting at its start when autoTraverseOffMeshLink is off).
    bool isOnOffMeshLink() const;
    OffMeshLinkData currentOffMeshLinkData() const;
    /// Lets an agent waiting at a link's start cross it (autoTraverseOffMeshLink off).
    void CompleteOffMeshLink();

    /// The velocity the agent wants: along its path, adjusted for the agents around it. Zero when it
    /// has arrived or has no path; along the link while crossing one.
    glm::vec3 desiredVelocity() const;
    glm::vec3 velocity() const;
    /// The simulated position (the object's own position when updatePosition is on).
    glm::vec3 nextPosition() const;
    bool hasPath() const;
    bool pathPending() const;
    NavMeshPathStatus pathStatus() const;
    /// Straight path from the agent along its current corridor to its destination: corner 0 is the
    /// agent's position. Empty without a path.
    void GetPathCorners(NavMeshPath& out) const;
    /// Along the straight path; 0 without a path.
    float remainingDistance() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Read(ComponentReader& reader) override;

private:
    friend class detail::NavWorld;
    void ApplyParams();

    int idx_ = -1;  // slot in the crowd, -1 when out
    int avoidFor_ = 0;  // updates left with avoidance sampling on
    bool hasTarget_ = false;
    glm::vec3 target_{0.0f};
    // Crossing a link by ourselves (Detour's own crossing is too quick to follow).
    struct Traversal {
        bool active = false;
        bool waiting = false;  // at the start, autoTraverseOffMeshLink off
        glm::vec3 from{0.0f}, start{0.0f}, end{0.0f};
        float t = 0, toStart = 0, total = 0;
    } link_;
};

}  // namespace Engine
