#pragma once
// Builds the navigation mesh from the colliders under a root object: every enabled, non-trigger
// collider on an active object of a layer in layerMask, static or on a kinematic body (dynamic bodies,
// such as characters, never count), plus the OffMeshLink components under the same root. The build
// runs synchronously when the surface starts and whenever BuildNavMesh is called (a level that lays
// out its floor at run time rebuilds after laying it). One mesh exists at a time: the surface that
// built last owns it, and disabling or destroying that surface removes it. Agents leave the crowd
// before a rebuild or a removal and go back in on the new mesh by themselves.
//
// Scene data (all optional): "root" (object path; default this object), "layerMask" (int, default
// every layer), "agentRadius", "agentHeight", "agentClimb", "agentSlope" (degrees), "cellSize",
// "cellHeight", "minRegionArea", "buildOnStart" (default true), "maxAgents" (crowd size, default 256),
// "avoidanceDivisions", "avoidanceRings" and "avoidanceDepth" (how finely the crowd's agents sample
// their way round each other: Detour's adaptive divisions, default 7, an even number taking the
// next odd one, rings, default 2, and refinements, default 3; a level whose bots all swarm one
// ball can do with less).
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/nav/NavMeshBuilder.h"

namespace Engine {

class NavMeshSurface final : public Component {
public:
    KERFUZZ_COMPONENT_TYPE(NavMeshSurface)

    /// Whose subtree is collected; null means this object.
    Transform* root = nullptr;
    int32_t layerMask = ~0;
    NavMeshBuildSettings settings;
    bool buildOnStart = true;
    int maxAgents = 256;
    int avoidanceDivisions = 7;
    int avoidanceRings = 2;
    int avoidanceDepth = 3;

    /// Collects and builds now, replacing the current mesh. False (error logged, no mesh from this
    /// surface) when nothing walkable was found or the build failed.
    bool BuildNavMesh();
    /// Removes the mesh this surface built, if it is the current one.
    void RemoveData();
    /// The geometry BuildNavMesh would build from.
    void CollectSources(NavMeshSourceGeometry& out) const;

    /// This surface's mesh is the current one.
    bool hasData() const;
    /// Wall-clock time of the last build (collecting included), milliseconds.
    double lastBuildMilliseconds() const { return lastBuildMs_; }

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Read(ComponentReader& reader) override;

private:
    double lastBuildMs_ = 0;
    bool started_ = false;
};

}  // namespace Engine
