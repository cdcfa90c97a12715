/*
 * Ties one game object to its slot in the crowd that NavWorld owns. Enabling registers the agent
 * and inserts it at its object's position; the setters, SetDestination and Warp then push changes
 * into the crowd, and the getters read back what the crowd last computed. Crowd data is reached
 * through NavWorld::CrowdAgent, where null means the agent is out of the crowd; the getters then
 * report false, zero, an empty path or the object's own position. A link crossing is tracked in
 * link_, which replaces the crowd's corridor as the source of corners while it is active.
 */
#include "engine/nav/NavMeshAgent.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/nav/NavWorld.h"

namespace Engine {

KERFUZZ_COMPONENT(NavMeshAgent);

namespace {
using detail::NavWorld;
// Half sizes of the box searched around a destination. It reaches further up and down than
// sideways, so a target given somewhat above the floor still snaps to it.
const glm::vec3 kTargetExtents(2.0f, 3.0f, 2.0f);
glm::vec3 V(const float* p) { return {p[0], p[1], p[2]}; }
}  // namespace

void NavMeshAgent::ApplyParams() {
    NavWorld& w = NavWorld::Get();
    dtCrowdAgent* ag = w.CrowdAgent(*this);
    if (!ag) return;
    // Starts from the current parameters so that those not set below keep their values.
    dtCrowdAgentParams p = ag->params;
    p.radius = std::max(0.0f, radius);
    p.height = std::max(0.01f, height);
    p.maxSpeed = std::max(0.0f, speed);
    p.maxAcceleration = std::max(0.0f, acceleration);
    // Both ranges grow with the radius: 0.4 gives 3.2 units for neighbours and 12 for path
    // shortcuts.
    p.collisionQueryRange = p.radius * 8.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    // Priorities (see NavWorld): the less important also keep further from the others.
    const int priority = std::clamp(avoidancePriority, 0, 99);
    // Spreads 0..99 over the crowd's eight avoidance presets: 0 gives 0, 50 gives 4 and 99 gives
    // 7. The clamp above keeps the index within them.
    p.obstacleAvoidanceType = static_cast<unsigned char>(priority * 8 / 100);
    // Runs from 0.25 at priority 0 to 2.0 at 99; 50 gives about 1.13.
    p.separationWeight = 0.25f + 1.75f * static_cast<float>(priority) / 99.0f;
    p.queryFilterType = areaMask == NavMesh::AllAreas ? 0 : 1;
    w.crowd()->updateAgentParameters(idx_, &p);
}

void NavMeshAgent::SetSpeed(float value) {
    speed = value;
    ApplyParams();
}
void NavMeshAgent::SetAcceleration(float value) {
    acceleration = value;
    ApplyParams();
}
void NavMeshAgent::SetRadius(float value) {
    radius = value;
    ApplyParams();
}
void NavMeshAgent::SetAvoidancePriority(int value) {
    avoidancePriority = std::clamp(value, 0, 99);
    ApplyParams();
}

bool NavMeshAgent::SetDestination(const glm::vec3& target) {
    NavWorld& w = NavWorld::Get();
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) return false;
    if (!w.CrowdAgent(*this)) return false;
    glm::vec3 on;
    const dtPolyRef ref = w.Nearest(target, kTargetExtents, areaMask, &on);
    if (!ref) return false;
    if (!w.crowd()->requestMoveTarget(idx_, ref, &on.x)) return false;
    // Recorded only once the crowd has accepted the request, so a failed call leaves the old
    // destination in place.
    hasTarget_ = true;
    target_ = on;
    return true;
}

glm::vec3 NavMeshAgent::destination() const { return hasTarget_ ? target_ : glm::vec3(0.0f); }

void NavMeshAgent::ResetPath() {
    // Cleared even outside the crowd, so an agent that enters it later has no old destination to
    // resume.
    hasTarget_ = false;
    target_ = glm::vec3(0.0f);
    if (NavWorld::Get().CrowdAgent(*this)) NavWorld::Get().crowd()->resetMoveTarget(idx_);
}

bool NavMeshAgent::Warp(const glm::vec3& position) {
    NavWorld& w = NavWorld::Get();
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) return false;
    if (!w.Insert(*this, position)) return false;
    // Takes the snapped position from the crowd rather than `position`, and moves the object even
    // when updatePosition is off.
    if (const dtCrowdAgent* ag = w.CrowdAgent(*this)) transform().SetPosition(V(ag->npos));
    return true;
}

bool NavMeshAgent::isOnNavMesh() const {
    const dtCrowdAgent* ag = NavWorld::Get().CrowdAgent(*this);
    return ag && ag->state != DT_CROWDAGENT_STATE_INVALID;
}

bool NavMeshAgent::isOnOffMeshLink() const {
    const dtCrowdAgent* ag = NavWorld::Get().CrowdAgent(*this);
    return ag && ag->state == DT_CROWDAGENT_STATE_OFFMESH;
}

OffMeshLinkData NavMeshAgent::currentOffMeshLinkData() const {
    OffMeshLinkData d;
    // Both tests are needed: the crowd's state says a link is in use, while link_ holds the ends
    // to report.
    if (!isOnOffMeshLink() || !link_.active) return d;
    d.valid = true;
    d.startPos = link_.start;
    d.endPos = link_.end;
    return d;
}

// Only lowers the flag, so a call while the agent is not waiting changes nothing.
void NavMeshAgent::CompleteOffMeshLink() { link_.waiting = false; }

glm::vec3 NavMeshAgent::desiredVelocity() const {
    const dtCrowdAgent* ag = NavWorld::Get().CrowdAgent(*this);
    return ag ? V(ag->nvel) : glm::vec3(0.0f);
}

glm::vec3 NavMeshAgent::velocity() const {
    const dtCrowdAgent* ag = NavWorld::Get().CrowdAgent(*this);
    return ag ? V(ag->vel) : glm::vec3(0.0f);
}

glm::vec3 NavMeshAgent::nextPosition() const {
    const dtCrowdAgent* ag = NavWorld::Get().CrowdAgent(*this);
    return ag ? V(ag->npos) : transform().position();
}

bool NavMeshAgent::hasPath() const {
    const dtCrowdAgent* ag = NavWorld::Get().CrowdAgent(*this);
    return ag && hasTarget_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool NavMeshAgent::pathPending() const {
    const dtCrowdAgent* ag = NavWorld::Get().CrowdAgent(*this);
    return ag && (ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                  ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                  ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH);
}

NavMeshPathStatus NavMeshAgent::pathStatus() const {
    const dtCrowdAgent* ag = NavWorld::Get().CrowdAgent(*this);
    // A path still being planned also reads as PathInvalid; pathPending tells the two cases apart.
    if (!ag || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return NavMeshPathStatus::PathInvalid;
    return ag->partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
}

void NavMeshAgent::GetPathCorners(NavMeshPath& out) const {
    out.Clear();
    NavWorld& w = NavWorld::Get();
    const dtCrowdAgent* ag = w.CrowdAgent(*this);
    if (!ag || !hasTarget_) return;
    if (link_.active) {
        // Crossing: the rest of the link, then nothing known beyond its end until it lands.
        out.corners = {V(ag->npos), link_.end};
        // Corner 0 is the agent itself in mid-crossing, so the leg leaving it is marked as the
        // link.
        out.linkStarts = {1, 0};
        out.status = NavMeshPathStatus::PathPartial;
        return;
    }
    const int npath = ag->corridor.getPathCount();
    if (npath <= 0) return;
    // A path with more corners is cut at this many, which also shortens remainingDistance.
    constexpr int kMax = 256;
    float verts[kMax * 3];
    unsigned char flags[kMax];
    dtPolyRef refs[kMax];
    int count = 0;
    if (dtStatusFailed(w.query()->findStraightPath(ag->corridor.getPos(), ag->corridor.getTarget(), ag->corridor.getPath(),
                                                   npath, verts, flags, refs, &count, kMax)))
        return;
    out.corners.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        out.corners.push_back(V(&verts[i * 3]));
        out.linkStarts.push_back((flags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) ? 1 : 0);
    }
    out.status = ag->partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
}

float NavMeshAgent::remainingDistance() const {
    NavMeshPath p;
    GetPathCorners(p);
    float d = 0;
    // Starting at 1 makes an empty path give 0. During a crossing the sum covers only the rest of
    // the link.
    for (size_t i = 1; i < p.corners.size(); ++i) d += glm::length(p.corners[i] - p.corners[i - 1]);
    return d;
}

void NavMeshAgent::OnEnable() {
    NavWorld& w = NavWorld::Get();
    w.AddAgent(this);
    // The result is ignored: with no mesh in reach the agent stays registered but out of the
    // crowd.
    w.Insert(*this, transform().position());
}

void NavMeshAgent::OnDisable() { NavWorld::Get().RemoveAgent(this); }

// Repeats the removal so that NavWorld cannot keep a pointer to a destroyed agent.
void NavMeshAgent::OnDestroy() { NavWorld::Get().RemoveAgent(this); }

void NavMeshAgent::Read(ComponentReader& r) {
    r.Field("speed", speed);
    r.Field("acceleration", acceleration);
    r.Field("radius", radius);
    r.Field("height", height);
    r.Field("avoidancePriority", avoidancePriority);
    r.Field("updatePosition", updatePosition);
    r.Field("autoTraverseOffMeshLink", autoTraverseOffMeshLink);
    r.Field("linkSpeed", linkSpeed);
    r.Field("areaMask", areaMask);
    // ApplyParams clamps only its own copy, so the loaded field is brought into range here.
    avoidancePriority = std::clamp(avoidancePriority, 0, 99);
}

}  // namespace Engine
