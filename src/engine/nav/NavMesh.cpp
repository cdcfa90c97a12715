/*
 * Answers one-off questions about the navigation mesh held by NavWorld: the nearest mesh point,
 * the path between two points, and the mesh's counts. A path takes two stages: FindCorridor snaps
 * both ends and has Detour search for the chain of polygons between them, then CalculatePath pulls
 * a straight line of corners through that chain. FindPathPolygonCount stops after the first stage.
 * Nothing is stored here between calls.
 */
#include "engine/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cmath>

#include "engine/nav/NavWorld.h"

namespace Engine {

namespace {
using detail::NavWorld;
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 512;

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The corridor between two points; 0 polygons when either end is off the mesh or no path exists.
int FindCorridor(const glm::vec3& source, const glm::vec3& target, int32_t areaMask, dtPolyRef* polys, glm::vec3& from,
                 glm::vec3& to, bool& partial) {
    NavWorld& w = NavWorld::Get();
    if (!w.query() || !Finite(source) || !Finite(target)) return 0;
    const glm::vec3 ext(NavMesh::kPathSnapExtent);
    const dtPolyRef start = w.Nearest(source, ext, areaMask, &from);
    const dtPolyRef end = w.Nearest(target, ext, areaMask, &to);
    if (!start || !end) return 0;
    const dtQueryFilter filter = NavWorld::Filter(areaMask);
    int count = 0;
    const dtStatus st = w.query()->findPath(start, end, &from.x, &to.x, &filter, polys, &count, kMaxPathPolys);
    if (dtStatusFailed(st) || count == 0) return 0;
    // Detour sets the flag when the search cannot reach the end polygon. The comparison also
    // catches a corridor longer than kMaxPathPolys, which is cut at its far end and so does not
    // finish on `end`.
    partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[count - 1] != end;
    if (partial) {
        // The search stopped short: end at the nearest point of the last polygon it reached.
        float closest[3];
        // If this fails, `to` stays the snapped target.
        if (dtStatusSucceed(w.query()->closestPointOnPoly(polys[count - 1], &to.x, closest, nullptr)))
            to = {closest[0], closest[1], closest[2]};
    }
    return count;
}
}  // namespace

bool NavMesh::SamplePosition(const glm::vec3& source, NavMeshHit& hit, float maxDistance, int32_t areaMask) {
    hit = {};
    NavWorld& w = NavWorld::Get();
    // Written as !(x > 0) so that NaN is refused along with zero and negative distances.
    if (!w.query() || !Finite(source) || !(maxDistance > 0)) return false;
    glm::vec3 on;
    if (!w.Nearest(source, glm::vec3(maxDistance), areaMask, &on)) return false;
    const float d = glm::length(on - source);
    // With maxDistance 1, a point 0.9 away along both x and z is inside the box but about 1.27
    // away, so it is refused.
    if (d > maxDistance) return false;  // the search box reaches into its corners; the distance is a sphere
    hit.position = on;
    hit.distance = d;
    hit.hit = true;
    return true;
}

bool NavMesh::CalculatePath(const glm::vec3& source, const glm::vec3& target, int32_t areaMask, NavMeshPath& path) {
    // Cleared first, so each false return below leaves no corners and the status PathInvalid.
    path.Clear();
    dtPolyRef polys[kMaxPathPolys];
    glm::vec3 from, to;
    bool partial = false;
    const int count = FindCorridor(source, target, areaMask, polys, from, to, partial);
    if (count == 0) return false;
    float verts[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    int n = 0;
    if (dtStatusFailed(NavWorld::Get().query()->findStraightPath(&from.x, &to.x, polys, count, verts, flags, refs, &n,
                                                                 kMaxCorners)) ||
        n == 0)
        return false;
    path.corners.reserve(static_cast<size_t>(n));
    path.linkStarts.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        path.corners.emplace_back(verts[i * 3], verts[i * 3 + 1], verts[i * 3 + 2]);
        // Walking to a ledge, jumping and walking on gives 0, 1, 0, 0 for start, ledge, landing
        // and goal.
        path.linkStarts.push_back((flags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) ? 1 : 0);
    }
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

int NavMesh::FindPathPolygonCount(const glm::vec3& source, const glm::vec3& target, int32_t areaMask) {
    dtPolyRef polys[kMaxPathPolys];
    glm::vec3 from, to;
    bool partial = false;
    // A partial corridor counts too, so a positive result does not prove that the target can be
    // reached.
    return FindCorridor(source, target, areaMask, polys, from, to, partial);
}

bool NavMesh::HasData() { return NavWorld::Get().mesh() != nullptr; }
uint32_t NavMesh::version() { return NavWorld::Get().version(); }
int NavMesh::polygonCount() { return NavWorld::Get().polygonCount(); }
int NavMesh::linkCount() { return NavWorld::Get().linkCount(); }

}  // namespace Engine
