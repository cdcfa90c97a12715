#include "engine/nav/NavWorld.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"

namespace Engine::detail {

namespace {

constexpr int kMaxQueryNodes = 4096;
constexpr int kAvoidanceLevels = 8;  // Detour's DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS
constexpr float kAvoidanceHorizon = 2.5f;  // s, how far ahead the sampling looks (horizTime)
// An agent samples its way round the others only while one of them is in its way: coming within
// this many times their two radii before the horizon...
constexpr float kInTheWayReach = 1.5f;
// ...and for this many updates after, so it does not flick between its sampled and its plain course.
constexpr int kAvoidanceHold = 15;

void TickHook() { NavWorld::Get().Tick(Time::deltaTime()); }

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

NavWorld& NavWorld::Get() {
    static NavWorld w;
    return w;
}

void NavWorld::EnsureHooked() {
    auto& hooks = Loop::hooks().tick;
    for (const auto& h : hooks)
        if (auto* f = h.target<void (*)()>(); f && *f == &TickHook) return;
    hooks.push_back(&TickHook);
}

dtQueryFilter NavWorld::Filter(int32_t areaMask) {
    dtQueryFilter f;
    f.setIncludeFlags(static_cast<unsigned short>(static_cast<uint32_t>(areaMask) & 0xffffu));
    f.setExcludeFlags(0);
    return f;
}

dtPolyRef NavWorld::Nearest(const glm::vec3& p, const glm::vec3& halfExtents, int32_t areaMask, glm::vec3* nearest) const {
    if (!query_) return 0;
    const dtQueryFilter filter = Filter(areaMask);
    dtPolyRef ref = 0;
    float pt[3];
    if (dtStatusFailed(query_->findNearestPoly(&p.x, &halfExtents.x, &filter, &ref, pt)) || !ref) return 0;
    if (nearest) *nearest = {pt[0], pt[1], pt[2]};
    return ref;
}

void NavWorld::ApplyAvoidanceSettings(AvoidanceSampling sampling) {
    // Detour has no priorities. Levels 0..7 of its avoidance settings stand in: the more important an
    // agent, the more it holds to its own course; the less, the more it gives way sideways.
    for (int i = 0; i < kAvoidanceLevels; ++i) {
        const float t = static_cast<float>(i) / (kAvoidanceLevels - 1);
        dtObstacleAvoidanceParams p{};
        p.velBias = 0.4f;
        p.weightDesVel = Lerp(3.0f, 1.0f, t);
        p.weightCurVel = 0.75f;
        p.weightSide = Lerp(0.4f, 1.5f, t);
        p.weightToi = Lerp(2.0f, 3.0f, t);
        p.horizTime = kAvoidanceHorizon;
        p.gridSize = 33;
        // Detour leaves the last direction of a pattern with an even number of divisions unset (and
        // samples whatever the stack held there): an even count takes the next odd one.
        p.adaptiveDivs = static_cast<unsigned char>(sampling.divisions | 1);
        p.adaptiveRings = static_cast<unsigned char>(sampling.rings);
        p.adaptiveDepth = static_cast<unsigned char>(sampling.depth);
        crowd_->setObstacleAvoidanceParams(i, &p);
    }
}

void NavWorld::SetMesh(NavMeshSurface* owner, NavMeshBuildResult result, const NavMeshSourceGeometry& geometry,
                       int maxAgents, float maxAgentRadius, AvoidanceSampling sampling) {
    ClearMesh();
    mesh_ = std::move(result.mesh);
    owner_ = owner;
    polygons_ = result.polygonCount;
    links_ = result.linkCount;
    linkGeometry_.links = geometry.links;
    query_ = dtAllocNavMeshQuery();
    if (!query_ || dtStatusFailed(query_->init(mesh_.get(), kMaxQueryNodes))) {
        Log::Error("Navigation: cannot create the mesh query; the mesh is dropped");
        ClearMesh();
        return;
    }
    crowd_ = dtAllocCrowd();
    if (!crowd_ || !crowd_->init(std::max(1, maxAgents), std::max(0.1f, maxAgentRadius), mesh_.get())) {
        Log::Error("Navigation: cannot create the crowd of {0} agents; the mesh is dropped", maxAgents);
        ClearMesh();
        return;
    }
    ApplyAvoidanceSettings(sampling);
    EnsureHooked();
}

void NavWorld::RemoveMesh(NavMeshSurface* owner) {
    if (owner_ == owner && owner) ClearMesh();
}

void NavWorld::ClearMesh() {
    // Agents first: their crowd slots die with the crowd.
    for (NavMeshAgent* a : agents_) {
        a->idx_ = -1;
        a->link_ = {};
    }
    dtFreeCrowd(crowd_);
    crowd_ = nullptr;
    dtFreeNavMeshQuery(query_);
    query_ = nullptr;
    mesh_.reset();
    owner_ = nullptr;
    polygons_ = links_ = 0;
    linkGeometry_ = {};
    ++version_;
}

void NavWorld::AddAgent(NavMeshAgent* agent) {
    if (std::find(agents_.begin(), agents_.end(), agent) == agents_.end()) agents_.push_back(agent);
    EnsureHooked();
}

void NavWorld::RemoveAgent(NavMeshAgent* agent) {
    Extract(*agent);
    std::erase(agents_, agent);
}

dtCrowdAgent* NavWorld::CrowdAgent(const NavMeshAgent& agent) const {
    if (!crowd_ || agent.idx_ < 0) return nullptr;
    dtCrowdAgent* ag = crowd_->getEditableAgent(agent.idx_);
    return ag && ag->active ? ag : nullptr;
}

bool NavWorld::Insert(NavMeshAgent& agent, const glm::vec3& position, bool requestTarget) {
    // The new slot is taken before the old one is given up: a crossing Detour was animating in the
    // old slot must not carry on with the agent in its new place.
    int old = agent.idx_;
    agent.idx_ = -1;
    agent.link_ = {};
    glm::vec3 on;
    const glm::vec3 extents(2.0f, 3.0f, 2.0f);
    if (!crowd_ || !Nearest(position, extents, agent.areaMask, &on)) {
        if (crowd_ && old >= 0) crowd_->removeAgent(old);
        return false;
    }
    dtCrowdAgentParams params{};
    params.radius = agent.radius;
    params.height = agent.height;
    params.maxSpeed = agent.speed;
    params.maxAcceleration = agent.acceleration;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                         DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    params.userData = &agent;
    agent.idx_ = crowd_->addAgent(&on.x, &params);
    if (agent.idx_ < 0 && old >= 0) {  // full: the old slot it is
        crowd_->removeAgent(old);
        old = -1;
        agent.idx_ = crowd_->addAgent(&on.x, &params);
    }
    if (old >= 0) crowd_->removeAgent(old);
    if (agent.idx_ < 0) {
        Log::Warning("Navigation: the crowd is full; '{0}' stays off the mesh", agent.gameObject().Path());
        return false;
    }
    agent.ApplyParams();
    agent.avoidFor_ = kAvoidanceHold;  // nothing known yet of what is round it
    if (agent.areaMask != NavMesh::AllAreas) {
        // Filters are per crowd slot type; one extra type serves every masked agent of this mask.
        if (dtQueryFilter* f = crowd_->getEditableFilter(1)) *f = Filter(agent.areaMask);
    }
    if (agent.hasTarget_ && requestTarget) {
        glm::vec3 t;
        if (dtPolyRef ref = Nearest(agent.target_, extents, agent.areaMask, &t)) crowd_->requestMoveTarget(agent.idx_, ref, &t.x);
    }
    return true;
}

void NavWorld::Extract(NavMeshAgent& agent) {
    if (crowd_ && agent.idx_ >= 0) crowd_->removeAgent(agent.idx_);
    agent.idx_ = -1;
    agent.link_ = {};
}

void NavWorld::StartCrossing(NavMeshAgent& a, dtCrowdAgent& ag, const glm::vec3& from, const glm::vec3& start,
                             const glm::vec3& end) {
    NavMeshAgent::Traversal& l = a.link_;
    l.active = true;
    l.waiting = !a.autoTraverseOffMeshLink;
    l.from = from;
    l.start = start;
    l.end = end;
    l.t = 0;
    const float walk = std::max(0.1f, a.speed);
    const float cross = a.linkSpeed > 0 ? a.linkSpeed : walk;
    l.toStart = glm::length(l.start - l.from) / walk;
    l.total = l.toStart + glm::length(l.end - l.start) / std::max(0.1f, cross);
    // Out of the crowd's steering while we carry it over; Detour leaves non-walking agents alone.
    ag.state = DT_CROWDAGENT_STATE_OFFMESH;
    ag.ncorners = 0;
    ag.nneis = 0;
    dtVcopy(ag.npos, &from.x);
}

void NavWorld::BeginLinks() {
    for (NavMeshAgent* a : agents_) {
        dtCrowdAgent* ag = CrowdAgent(*a);
        if (!ag || a->link_.active || ag->state != DT_CROWDAGENT_STATE_WALKING || ag->ncorners == 0) continue;
        const int last = ag->ncorners - 1;
        if (!(ag->cornerFlags[last] & DT_STRAIGHTPATH_OFFMESH_CONNECTION)) continue;
        // A little wider than the crowd's own trigger, so we usually take the link before it does.
        const float trigger = a->radius * 2.25f + 0.25f;
        const float* corner = &ag->cornerVerts[last * 3];
        if (dtVdist2DSqr(ag->npos, corner) > trigger * trigger) continue;
        dtPolyRef refs[2];
        float start[3], end[3];
        if (!ag->corridor.moveOverOffmeshConnection(ag->cornerPolys[last], refs, start, end, query_)) continue;
        StartCrossing(*a, *ag, {ag->npos[0], ag->npos[1], ag->npos[2]}, {start[0], start[1], start[2]}, {end[0], end[1], end[2]});
    }
}

void NavWorld::TakeOverLinks() {
    // The crowd started a crossing of its own (an agent placed at a link takes it in the same update
    // it gets its path). Its corridor is already over the link; Detour's own crossing is too quick to
    // follow, so we carry the agent over at its speed and hold it off the crowd's steering until then.
    for (NavMeshAgent* a : agents_) {
        dtCrowdAgent* ag = CrowdAgent(*a);
        if (!ag || a->link_.active || ag->state != DT_CROWDAGENT_STATE_OFFMESH) continue;
        const glm::vec3 at(ag->npos[0], ag->npos[1], ag->npos[2]);
        const glm::vec3 landing(ag->corridor.getPos()[0], ag->corridor.getPos()[1], ag->corridor.getPos()[2]);
        // Which link: the one with an end nearest the landing point (either end of a two-way link).
        glm::vec3 start = at;
        float best = std::numeric_limits<float>::max();
        for (const NavMeshLinkData& l : linkGeometry_.links)
            for (int dir = 0; dir < (l.bidirectional ? 2 : 1); ++dir) {
                const float d = glm::length((dir ? l.start : l.end) - landing);
                if (d < best) {
                    best = d;
                    start = dir ? l.end : l.start;
                }
            }
        Nearest(start, glm::vec3(1.0f, 2.0f, 1.0f), NavMesh::AllAreas, &start);
        StartCrossing(*a, *ag, at, start, landing);
    }
}

void NavWorld::AdvanceLinks(float dt) {
    for (NavMeshAgent* a : agents_) {
        NavMeshAgent::Traversal& l = a->link_;
        if (!l.active) continue;
        dtCrowdAgent* ag = CrowdAgent(*a);
        if (!ag) {
            l = {};
            continue;
        }
        // Detour's own crossing, when it started one, may still run in this slot and hand the agent
        // back to steering when it ends; ours decides.
        ag->state = DT_CROWDAGENT_STATE_OFFMESH;
        if (!l.waiting || l.t < l.toStart) l.t = std::min(l.t + dt, l.waiting ? l.toStart : l.total);
        glm::vec3 p;
        glm::vec3 dir;
        if (l.t < l.toStart) {
            p = glm::mix(l.from, l.start, l.toStart > 0 ? l.t / l.toStart : 1.0f);
            dir = l.start - l.from;
        } else {
            const float span = l.total - l.toStart;
            p = glm::mix(l.start, l.end, span > 0 ? (l.t - l.toStart) / span : 1.0f);
            dir = l.end - l.start;
        }
        dtVcopy(ag->npos, &p.x);
        const float len = std::sqrt(dir.x * dir.x + dir.z * dir.z);
        const glm::vec3 v = len > 1e-4f && !(l.waiting && l.t >= l.toStart)
                                ? glm::vec3(dir.x / len, 0, dir.z / len) * (a->linkSpeed > 0 ? a->linkSpeed : a->speed)
                                : glm::vec3(0.0f);
        dtVcopy(ag->dvel, &v.x);
        dtVcopy(ag->nvel, &v.x);
        dtVcopy(ag->vel, &v.x);
        if (l.t >= l.total) {
            dtVcopy(ag->npos, &l.end.x);
            ag->state = DT_CROWDAGENT_STATE_WALKING;
            ag->ncorners = 0;
            ag->nneis = 0;
            l = {};
        }
    }
}

namespace {

// Does a neighbour of the previous update come within reach before the horizon, both keeping their
// course? The relative velocity is Detour's own reciprocal one, with the agent's desired velocity for
// the candidate it would sample round.
bool NeighbourInTheWay(dtCrowd& crowd, const dtCrowdAgent& ag) {
    for (int j = 0; j < ag.nneis; ++j) {
        const dtCrowdAgent* nei = crowd.getAgent(ag.neis[j].idx);
        if (!nei || !nei->active) continue;
        const float dx = nei->npos[0] - ag.npos[0], dz = nei->npos[2] - ag.npos[2];
        const float ux = 2 * ag.dvel[0] - ag.vel[0] - nei->vel[0], uz = 2 * ag.dvel[2] - ag.vel[2] - nei->vel[2];
        const float uu = ux * ux + uz * uz;
        const float t = uu > 1e-6f ? std::clamp((dx * ux + dz * uz) / uu, 0.0f, kAvoidanceHorizon) : 0.0f;
        const float px = ux * t - dx, pz = uz * t - dz;
        const float reach = (ag.params.radius + nei->params.radius) * kInTheWayReach;
        if (px * px + pz * pz < reach * reach) return true;
    }
    return false;
}

}  // namespace

void NavWorld::ChooseAvoidance() {
    // Sampling velocities round the others is most of the crowd's update, and an agent with nobody in
    // its way would only sample its way back to the course it wants. So each agent samples while a
    // neighbour is in its way (seen in the previous update) and a little after; otherwise it takes its
    // desired velocity as it is.
    for (NavMeshAgent* a : agents_) {
        dtCrowdAgent* ag = CrowdAgent(*a);
        if (!ag) continue;
        if (ag->state == DT_CROWDAGENT_STATE_WALKING && NeighbourInTheWay(*crowd_, *ag))
            a->avoidFor_ = kAvoidanceHold;
        else if (a->avoidFor_ > 0)
            --a->avoidFor_;
        if (a->avoidFor_ > 0)
            ag->params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        else
            ag->params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
    }
}

void NavWorld::Tick(float dt) {
    if (agents_.empty() || !crowd_) return;
    for (size_t i = 0; i < agents_.size(); ++i) {
        NavMeshAgent* a = agents_[i];
        if (a->idx_ < 0) Insert(*a, a->transform().position());
    }
    if (dt <= 0) return;
    BeginLinks();
    ChooseAvoidance();
    crowd_->update(dt, nullptr);
    TakeOverLinks();
    AdvanceLinks(dt);
    for (NavMeshAgent* a : agents_) {
        if (!a->updatePosition) continue;
        if (const dtCrowdAgent* ag = CrowdAgent(*a)) a->transform().SetPosition({ag->npos[0], ag->npos[1], ag->npos[2]});
    }
}

}  // namespace Engine::detail
