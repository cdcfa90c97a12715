#pragma once
// Queries on the navigation mesh that the enabled NavMeshSurface last built. With no mesh every query
// answers "nothing found". Agents (NavMeshAgent) walk the same mesh.
//
// Steering something along a path by hand (the autopilot does this for the player's character):
//
//   Engine::NavMeshPath path;
//   if (Engine::NavMesh::CalculatePath(body, goal, Engine::NavMesh::AllAreas, path)) {
//       // corners[0] is the start (snapped to the mesh), the last one the goal or the nearest
//       // reachable point (status PathPartial). Aim at corners[1]; when
//       // path.IsOffMeshLinkStart(1) the leg from corners[1] to corners[2] is a link (a jump over a
//       // gap or a drop): reach corners[1], then jump towards corners[2].
//       glm::vec3 to = path.corners[1] - body;
//   }
//   // Recompute every few frames, or at once after the body was pushed off its line. A goal off
//   // the mesh is snapped first with SamplePosition (say within 5 units), as bots do.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace Engine {

/// Result of SamplePosition.
struct NavMeshHit {
    glm::vec3 position{0.0f};  ///< the nearest point on the mesh
    float distance = 0.0f;     ///< from the sampled point to `position`
    bool hit = false;
};

enum class NavMeshPathStatus : int32_t { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

/// A straight path: the corners to walk from the start to the end.
struct NavMeshPath {
    std::vector<glm::vec3> corners;
    /// One entry per corner: the leg leaving this corner crosses an off-mesh link.
    std::vector<uint8_t> linkStarts;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;

    bool IsOffMeshLinkStart(size_t corner) const { return corner < linkStarts.size() && linkStarts[corner] != 0; }
    void Clear() {
        corners.clear();
        linkStarts.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
};

class NavMesh {
public:
    /// Every area (the mask of a query).
    static constexpr int32_t AllAreas = -1;
    /// Area of plain walkable ground; off-mesh links carry their own area (0..15).
    static constexpr int kWalkableArea = 0;

    /// The nearest point on the mesh within `maxDistance` of `source`, on a polygon of an area in
    /// `areaMask`. False (and `hit.hit` false) when there is none or no mesh.
    static bool SamplePosition(const glm::vec3& source, NavMeshHit& hit, float maxDistance, int32_t areaMask = AllAreas);
    /// The straight path from `source` to `target` (both snapped to the nearest polygon within a
    /// couple of units). True when a path exists, complete or partial; `path.status` tells which.
    static bool CalculatePath(const glm::vec3& source, const glm::vec3& target, int32_t areaMask, NavMeshPath& path);
    /// The polygon corridor between the two points: how many polygons it crosses (0: no path).
    /// CalculatePath is the same search followed by the straightening.
    static int FindPathPolygonCount(const glm::vec3& source, const glm::vec3& target, int32_t areaMask = AllAreas);

    /// A mesh exists (an enabled surface built one).
    static bool HasData();
    /// Changes whenever the mesh is built, rebuilt or removed (caches keyed on the mesh check it).
    static uint32_t version();
    /// Polygons and links of the current mesh (0 without one).
    static int polygonCount();
    static int linkCount();

    /// Half size of the box searched when snapping a path's ends to the mesh.
    static constexpr float kPathSnapExtent = 2.0f;
};

}  // namespace Engine
