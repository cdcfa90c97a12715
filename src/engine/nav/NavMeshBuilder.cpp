/*
 * Turns triangles and link descriptions into a single-tile Detour mesh. NavMeshSourceGeometry
 * gathers the input in world space, and FillConfig converts the settings into voxel units. Build
 * then runs Recast's stages in a fixed order, each working on earlier results: voxels, filtered
 * walkable spans, a compact field split into regions, contours, polygons and a detail mesh.
 * FillCreateParams passes the finished polygons to Detour, with the agent's size in world units
 * again. A stage that fails ends the build with a message in `error` and no mesh.
 */
#include "engine/nav/NavMeshBuilder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <fmt/format.h>

namespace Engine {

namespace {

// Recast's intermediate results, freed whichever step fails.
struct RecastScratch {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    // The rcFree functions accept null, so stages that were never reached need no special case.
    ~RecastScratch() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

// Recast reports its own failures through the context; keep the last message for our error.
class Context final : public rcContext {
public:
    // True turns logging on; without it rcContext would not call doLog.
    Context() : rcContext(true) {}
    std::string last;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int) override {
        // Copied into a string because the message buffer belongs to the caller. A later error
        // replaces an earlier one, and `last` stays empty when a step fails without logging.
        if (category == RC_LOG_ERROR) last = msg;
    }
};

}  // namespace

// Pairs with dtAllocNavMesh and also frees the tile data that the mesh owns through
// DT_TILE_FREE_DATA.
void NavMeshDataDeleter::operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }

void NavMeshSourceGeometry::Add(const glm::mat4& toWorld, const std::vector<glm::vec3>& localVertices,
                                const std::vector<int>& localIndices) {
    // Taken before the new vertices go in, since local indices are shifted by it: for a second box
    // the base is 8, so its index 2 becomes 10.
    const int base = static_cast<int>(vertices.size());
    vertices.reserve(vertices.size() + localVertices.size());
    for (const glm::vec3& v : localVertices) vertices.push_back(glm::vec3(toWorld * glm::vec4(v, 1.0f)));
    const int count = static_cast<int>(localVertices.size());
    // One or two indices left over at the end are ignored.
    for (size_t i = 0; i + 2 < localIndices.size(); i += 3) {
        const int a = localIndices[i], b = localIndices[i + 1], c = localIndices[i + 2];
        // Its vertices stay in the list and still count towards the bounds in FillConfig.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;  // a bad index drops its triangle
        indices.insert(indices.end(), {base + a, base + b, base + c});
    }
}

void NavMeshSourceGeometry::AddBox(const glm::mat4& toWorld, const glm::vec3& center, const glm::vec3& size) {
    const glm::vec3 h = size * 0.5f;
    std::vector<glm::vec3> v;
    v.reserve(8);
    // The bits of i choose the signs of x, y and z: corner 5 (binary 101) is +x, -y, +z. kFaces
    // relies on this numbering.
    for (int i = 0; i < 8; ++i)
        v.push_back(center + glm::vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
    // Counter-clockwise seen from outside, so Recast's slope test finds the top faces walkable.
    static const std::vector<int> kFaces = {
        2, 6, 7, 2, 7, 3,  // +y
        0, 1, 5, 0, 5, 4,  // -y
        1, 3, 7, 1, 7, 5,  // +x
        0, 4, 6, 0, 6, 2,  // -x
        4, 5, 7, 4, 7, 6,  // +z
        0, 2, 3, 0, 3, 1,  // -z
    };
    // A mirroring scale turns the winding over; flip it back.
    if (glm::determinant(glm::mat3(toWorld)) < 0) {
        // Works on a copy because kFaces is shared by all calls. Swapping two corners reverses a
        // triangle: 2, 6, 7 becomes 2, 7, 6.
        std::vector<int> flipped = kFaces;
        for (size_t i = 0; i < flipped.size(); i += 3) std::swap(flipped[i + 1], flipped[i + 2]);
        Add(toWorld, v, flipped);
    } else {
        Add(toWorld, v, kFaces);
    }
}

void NavMeshBuilder::FillConfig(const NavMeshSourceGeometry& geometry, const NavMeshBuildSettings& s, rcConfig& cfg) {
    cfg = {};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Rounding favours clearance: height and radius go up, climb goes down. With cells of 0.25, a
    // height of 1.8 becomes 8 cells, a radius of 0.4 becomes 2 and a climb of 0.4 becomes 1.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = s.edgeMaxError;
    // Areas are given in square world units and converted to cell counts: 2 with cells of 0.25
    // gives 32.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (cfg.cs * cfg.cs));
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    // Recast takes either 0, which turns height sampling off, or at least 0.9 cells, so smaller
    // settings become 0.
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
    // Without vertices there is nothing to measure; bounds and grid size stay zero.
    if (geometry.empty()) return;
    rcCalcBounds(&geometry.vertices[0].x, static_cast<int>(geometry.vertices.size()), cfg.bmin, cfg.bmax);
    // Room above the highest surface, so an agent standing on it is inside the voxels.
    cfg.bmax[1] += s.agentHeight;
    // The grid covers x and z only, so the height added above does not enlarge it.
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
}

void NavMeshBuilder::FillCreateParams(const rcPolyMesh& pm, const rcPolyMeshDetail& dm, const rcConfig& cfg,
                                      const NavMeshBuildSettings& s, dtNavMeshCreateParams& p) {
    p = {};
    // Pointers are borrowed, not copied, so both meshes must live until dtCreateNavMeshData has
    // run.
    p.verts = pm.verts;
    p.vertCount = pm.nverts;
    p.polys = pm.polys;
    p.polyAreas = pm.areas;
    p.polyFlags = pm.flags;
    p.polyCount = pm.npolys;
    p.nvp = pm.nvp;
    p.detailMeshes = dm.meshes;
    p.detailVerts = dm.verts;
    p.detailVertsCount = dm.nverts;
    p.detailTris = dm.tris;
    p.detailTriCount = dm.ntris;
    // World units here, unlike the cell counts of the same names in cfg.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    rcVcopy(p.bmin, pm.bmin);
    rcVcopy(p.bmax, pm.bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
}

NavMeshBuildResult NavMeshBuilder::Build(const NavMeshSourceGeometry& geometry, const NavMeshBuildSettings& s) {
    NavMeshBuildResult result;
    if (geometry.empty()) {
        result.error = "no geometry to build from";
        return result;
    }
    // Must come before FillConfig, which divides by the cell sizes. The !(x > 0) form also refuses
    // NaN.
    if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || s.agentRadius < 0 || s.agentClimb < 0) {
        result.error = "cell sizes and the agent's height must be positive, its radius and climb not negative";
        return result;
    }
    Context ctx;
    const float* verts = &geometry.vertices[0].x;
    const int nverts = static_cast<int>(geometry.vertices.size());
    const int* tris = geometry.indices.data();
    const int ntris = static_cast<int>(geometry.indices.size() / 3);

    rcConfig cfg{};
    FillConfig(geometry, s, cfg);
    // Widened to 64 bits before multiplying, as 65536 x 65536 would overflow an int. Geometry
    // narrower than about half a cell rounds to zero cells and is refused too.
    if (cfg.width <= 0 || cfg.height <= 0 || static_cast<int64_t>(cfg.width) * cfg.height > 64'000'000) {
        result.error = fmt::format("the geometry spans {0}x{1} cells; use a larger cell size", cfg.width, cfg.height);
        return result;
    }

    RecastScratch r;
    r.solid = rcAllocHeightfield();
    if (!r.solid || !rcCreateHeightfield(&ctx, *r.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        result.error = "out of memory for the height field";
        return result;
    }
    // Zero means not walkable. Triangles that are too steep keep it but are still rasterised, so
    // they block the way as obstacles.
    std::vector<unsigned char> areas(static_cast<size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris, ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nverts, tris, areas.data(), ntris, *r.solid, cfg.walkableClimb)) {
        result.error = "rasterising failed: " + ctx.last;
        return result;
    }
    // Order matters: this pass makes low obstacles walkable again where an agent can step up, and
    // would undo the ledge filter if it ran after it.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *r.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *r.solid);

    r.chf = rcAllocCompactHeightfield();
    if (!r.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid, *r.chf)) {
        result.error = "compacting the height field failed: " + ctx.last;
        return result;
    }
    // The compact field replaces it from here on, so its memory is released early. The null keeps
    // RecastScratch from freeing it twice.
    rcFreeHeightField(r.solid);
    r.solid = nullptr;
    // Erosion pulls the walkable area back by the agent's radius so its centre can follow the
    // mesh's edge. It precedes the distance field, which rcBuildRegions needs.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *r.chf) || !rcBuildDistanceField(&ctx, *r.chf) ||
        !rcBuildRegions(&ctx, *r.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        result.error = "partitioning failed: " + ctx.last;
        return result;
    }
    r.cset = rcAllocContourSet();
    if (!r.cset || !rcBuildContours(&ctx, *r.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *r.cset)) {
        result.error = "tracing contours failed: " + ctx.last;
        return result;
    }
    r.pmesh = rcAllocPolyMesh();
    if (!r.pmesh || !rcBuildPolyMesh(&ctx, *r.cset, cfg.maxVertsPerPoly, *r.pmesh)) {
        result.error = "building polygons failed: " + ctx.last;
        return result;
    }
    r.dmesh = rcAllocPolyMeshDetail();
    // Samples heights from the compact field, so that must still exist here.
    if (!r.dmesh || !rcBuildPolyMeshDetail(&ctx, *r.pmesh, *r.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *r.dmesh)) {
        result.error = "building the detail mesh failed: " + ctx.last;
        return result;
    }
    // Caught here for a helpful message; Detour would refuse an empty mesh anyway.
    if (r.pmesh->npolys == 0) {
        result.error = "nothing is walkable (check the agent's size, slope and the colliders' layers)";
        return result;
    }
    // Area 0 is plain ground; flags carry one bit per area so an area mask filters queries.
    for (int i = 0; i < r.pmesh->npolys; ++i) {
        // Replaces Recast's own walkable value. The flag is bit 0, matching area 0; left at zero,
        // no mask would let a query onto the polygon.
        r.pmesh->areas[i] = 0;
        r.pmesh->flags[i] = 1;
    }

    std::vector<float> linkVerts, linkRadii;
    std::vector<unsigned short> linkFlags;
    std::vector<unsigned char> linkAreas, linkDirs;
    std::vector<unsigned int> linkIds;
    for (const NavMeshLinkData& l : geometry.links) {
        linkVerts.insert(linkVerts.end(), {l.start.x, l.start.y, l.start.z, l.end.x, l.end.y, l.end.z});
        // Ends are placed at the floor's physical edge; the mesh stops an agent radius short of it.
        linkRadii.push_back(l.radius + s.agentRadius);
        // Flags are 16 bits wide, so only areas 0 to 15 have a bit: area 3 gives flag 8, while
        // area 20 falls back to 0 and flag 1.
        const uint8_t area = l.area < 16 ? l.area : 0;
        linkAreas.push_back(area);
        linkFlags.push_back(static_cast<unsigned short>(1u << area));
        linkDirs.push_back(l.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
        linkIds.push_back(l.userId);
    }

    dtNavMeshCreateParams p{};
    FillCreateParams(*r.pmesh, *r.dmesh, cfg, s, p);
    p.offMeshConCount = static_cast<int>(geometry.links.size());
    if (p.offMeshConCount > 0) {
        p.offMeshConVerts = linkVerts.data();
        p.offMeshConRad = linkRadii.data();
        p.offMeshConFlags = linkFlags.data();
        p.offMeshConAreas = linkAreas.data();
        p.offMeshConDir = linkDirs.data();
        p.offMeshConUserID = linkIds.data();
    }
    unsigned char* data = nullptr;
    int dataSize = 0;
    // Copies everything into one block, so the link vectors and Recast's meshes are not needed
    // afterwards.
    if (!dtCreateNavMeshData(&p, &data, &dataSize)) {
        result.error = "Detour refused the polygons (too many vertices for one tile?)";
        return result;
    }
    NavMeshDataPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        // Detour owns the block only once init succeeds; until then it has to be freed here.
        dtFree(data);
        result.error = "Detour could not take the mesh data";
        return result;
    }
    result.mesh = std::move(mesh);
    result.polygonCount = p.polyCount;
    // Counts the links passed in, whether or not their ends met a polygon.
    result.linkCount = p.offMeshConCount;
    return result;
}

}  // namespace Engine
