#pragma once
// The navigation state behind NavMesh, NavMeshSurface and NavMeshAgent: the current mesh, its query
// object, the crowd and the agents. Internal to the nav module.
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/nav/NavMeshBuilder.h"

class dtCrowd;
struct dtCrowdAgent;

namespace Engine {

class NavMeshAgent;
class NavMeshSurface;

namespace detail {

/// How finely agents sample velocities round each other (Detour's adaptive sampling).
struct AvoidanceSampling {
    int divisions = 7;
    int rings = 2;
    int depth = 3;
};

class NavWorld {
public:
    static NavWorld& Get();

    dtNavMesh* mesh() const { return mesh_.get(); }
    dtNavMeshQuery* query() const { return query_; }
    dtCrowd* crowd() const { return crowd_; }
    NavMeshSurface* owner() const { return owner_; }
    uint32_t version() const { return version_; }
    int polygonCount() const { return polygons_; }
    int linkCount() const { return links_; }
    const NavMeshSourceGeometry& links() const { return linkGeometry_; }

    /// Agents leave the old crowd first, then the mesh and a new crowd take over.
    void SetMesh(NavMeshSurface* owner, NavMeshBuildResult result, const NavMeshSourceGeometry& geometry,
                 int maxAgents, float maxAgentRadius, AvoidanceSampling sampling = {});
    /// Drops the mesh if `owner` built it.
    void RemoveMesh(NavMeshSurface* owner);

    void AddAgent(NavMeshAgent* agent);
    void RemoveAgent(NavMeshAgent* agent);
    const std::vector<NavMeshAgent*>& agents() const { return agents_; }
    /// Puts an agent in the crowd at `position` (snapped); false when no mesh point is near.
    bool Insert(NavMeshAgent& agent, const glm::vec3& position, bool requestTarget = true);
    void Extract(NavMeshAgent& agent);
    dtCrowdAgent* CrowdAgent(const NavMeshAgent& agent) const;

    /// Nearest polygon within a box of `halfExtents` around `p`; 0 when none.
    dtPolyRef Nearest(const glm::vec3& p, const glm::vec3& halfExtents, int32_t areaMask, glm::vec3* nearest) const;
    static dtQueryFilter Filter(int32_t areaMask);

    /// Once per frame: agents back into the crowd, links, the crowd's update, objects follow.
    void Tick(float dt);
    /// Drops the mesh and forgets every agent (shutdown).
    void Reset() {
        ClearMesh();
        agents_.clear();
    }
    /// Hooks Tick into the frame loop's service phase if it is not there (Loop::Reset drops it).
    void EnsureHooked();

private:
    NavWorld() = default;
    void ClearMesh();
    void BeginLinks();
    void TakeOverLinks();
    void StartCrossing(NavMeshAgent& a, dtCrowdAgent& ag, const glm::vec3& from, const glm::vec3& start, const glm::vec3& end);
    void AdvanceLinks(float dt);
    void ChooseAvoidance();
    void ApplyAvoidanceSettings(AvoidanceSampling sampling);

    NavMeshDataPtr mesh_;
    dtNavMeshQuery* query_ = nullptr;
    dtCrowd* crowd_ = nullptr;
    NavMeshSurface* owner_ = nullptr;
    uint32_t version_ = 0;
    int polygons_ = 0;
    int links_ = 0;
    NavMeshSourceGeometry linkGeometry_;  // links only, for the debug view
    std::vector<NavMeshAgent*> agents_;
};

}  // namespace detail
}  // namespace Engine
