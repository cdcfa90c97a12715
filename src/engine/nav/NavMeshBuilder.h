#pragma once
// Turns triangle soup into a Detour navigation mesh with Recast, in one tile and in one call. The
// surface component feeds it the colliders under its root; tools and benchmarks may feed it directly.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

class dtNavMesh;
struct rcConfig;
struct rcPolyMesh;
struct rcPolyMeshDetail;
struct dtNavMeshCreateParams;

namespace Engine {

/// How the mesh is voxelised and who may walk on it. Units are world units and degrees.
struct NavMeshBuildSettings {
    float agentRadius = 0.4f;    ///< walls and edges are kept this far from the walkable area
    float agentHeight = 1.8f;    ///< lowest ceiling an agent passes under
    float agentClimb = 0.4f;     ///< highest step an agent walks up or down
    float agentSlope = 45.0f;    ///< steepest walkable slope, degrees
    float cellSize = 0.2f;       ///< voxel width; smaller is finer and slower
    float cellHeight = 0.1f;     ///< voxel height
    float minRegionArea = 4.0f;  ///< islands smaller than this (square units) are dropped
    float mergeRegionArea = 20.0f;
    float edgeMaxLength = 12.0f;
    float edgeMaxError = 1.3f;        ///< in cells
    float detailSampleDistance = 6.0f;  ///< in cells; 0 keeps the polygons flat
    float detailSampleMaxError = 1.0f;  ///< in cell heights
};

/// A connection the voxels cannot see: a jump over a gap or a drop, from `start` to `end`.
struct NavMeshLinkData {
    glm::vec3 start{0.0f};
    glm::vec3 end{0.0f};
    float radius = 0.5f;        ///< how far each end may be from the mesh
    bool bidirectional = false;  ///< false: only from start to end
    uint8_t area = 0;
    uint32_t userId = 0;
};

/// World-space triangles (three indices each) and the links to build from.
struct NavMeshSourceGeometry {
    std::vector<glm::vec3> vertices;
    std::vector<int> indices;
    std::vector<NavMeshLinkData> links;
    /// Appends one triangle list, moved by `toWorld`.
    void Add(const glm::mat4& toWorld, const std::vector<glm::vec3>& localVertices, const std::vector<int>& localIndices);
    /// Appends the 12 triangles of a box of `size` centred on `center`, moved by `toWorld`.
    void AddBox(const glm::mat4& toWorld, const glm::vec3& center, const glm::vec3& size);
    bool empty() const { return indices.empty(); }
};

/// Owns a built Detour mesh (freed with it).
struct NavMeshDataDeleter {
    void operator()(dtNavMesh* mesh) const;
};
using NavMeshDataPtr = std::unique_ptr<dtNavMesh, NavMeshDataDeleter>;

struct NavMeshBuildResult {
    NavMeshDataPtr mesh;  ///< null when the build failed or nothing was walkable
    int polygonCount = 0;
    int linkCount = 0;
    std::string error;    ///< why `mesh` is null
};

class NavMeshBuilder {
public:
    /// Rasterises, filters, partitions and polygonises `geometry`; synchronous.
    static NavMeshBuildResult Build(const NavMeshSourceGeometry& geometry, const NavMeshBuildSettings& settings);

    /// Recast's voxel settings for `settings` over the bounds of `geometry` (the benchmark's baseline
    /// calls Recast with the same).
    static void FillConfig(const NavMeshSourceGeometry& geometry, const NavMeshBuildSettings& settings, rcConfig& out);
    /// Detour's creation parameters for Recast's polygons (no links).
    static void FillCreateParams(const rcPolyMesh& polys, const rcPolyMeshDetail& detail, const rcConfig& config,
                                 const NavMeshBuildSettings& settings, dtNavMeshCreateParams& out);
};

}  // namespace Engine
