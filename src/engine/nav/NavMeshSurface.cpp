/*
 * Gathers collider shapes and off-mesh links into one world-space triangle list, has
 * NavMeshBuilder turn it into a mesh, and hands that mesh to the shared NavWorld, which records
 * this surface as its owner. The component keeps no mesh itself: hasData, RemoveData and the
 * result of BuildNavMesh all go by that ownership. Start makes the first build, OnEnable repeats
 * it only after Start has run, and OnDisable and OnDestroy give the mesh up.
 */
#include "engine/nav/NavMeshSurface.h"

#include <chrono>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/nav/NavWorld.h"
#include "engine/nav/OffMeshLink.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace Engine {

KERFUZZ_COMPONENT(NavMeshSurface);

namespace {

// Approximates a sphere with 7 rings of 10 points, 120 triangles, wound so that their normals
// point outwards. The first and last rings collapse onto the poles, so half the triangles touching
// them have no area.
void AddSphere(NavMeshSourceGeometry& out, const glm::vec3& c, float r) {
    constexpr int kRings = 6, kSegments = 10;
    std::vector<glm::vec3> v;
    std::vector<int> idx;
    for (int i = 0; i <= kRings; ++i) {
        const float phi = glm::pi<float>() * static_cast<float>(i) / kRings;
        for (int j = 0; j < kSegments; ++j) {
            const float th = glm::two_pi<float>() * static_cast<float>(j) / kSegments;
            v.emplace_back(r * std::sin(phi) * std::cos(th), r * std::cos(phi), r * std::sin(phi) * std::sin(th));
        }
    }
    for (int i = 0; i < kRings; ++i)
        for (int j = 0; j < kSegments; ++j) {
            // The modulo closes the ring: for i = 0, j = 9 the corners are a = 9, b = 0, c2 = 19
            // and d = 10.
            const int a = i * kSegments + j, b = i * kSegments + (j + 1) % kSegments;
            const int c2 = a + kSegments, d = b + kSegments;
            idx.insert(idx.end(), {a, b, c2, b, d, c2});
        }
    // Only a translation is passed, because the caller has already put the scale into r and the
    // centre into world space.
    out.Add(glm::translate(glm::mat4(1.0f), c), v, idx);
}

}  // namespace

void NavMeshSurface::CollectSources(NavMeshSourceGeometry& out) const {
    // Clearing first lets a caller reuse the container, and makes the link ids below start at 0.
    out = {};
    const Transform& top = root ? *root : transform();
    for (Collider* c : top.gameObject().GetComponentsInChildren<Collider>(false)) {
        if (!c->enabled() || c->isTrigger()) continue;
        const GameObject& go = c->gameObject();
        // The range check comes before the shift, which is only meaningful for bits 0 to 31. Layer
        // 3, for example, tests mask bit 8.
        if (go.layer() < 0 || go.layer() > 31 || !(layerMask & (1 << go.layer()))) continue;
        if (const Rigidbody* rb = go.GetComponentInParent<Rigidbody>(); rb && !rb->isKinematic()) continue;
        const glm::mat4& m = go.transform().localToWorldMatrix();
        if (auto* box = dynamic_cast<BoxCollider*>(c)) {
            out.AddBox(m, box->center(), box->size());
        } else if (auto* mesh = dynamic_cast<MeshCollider*>(c)) {
            std::vector<int> idx(mesh->indices().begin(), mesh->indices().end());
            const size_t before = out.indices.size();
            std::vector<glm::vec3> local = mesh->vertices();
            // The offset is added in local space, so the object's rotation and scale apply to it
            // too.
            for (glm::vec3& p : local) p += mesh->center();
            out.Add(m, local, idx);
            // A mirroring scale such as (-1, 1, 1) has a negative determinant and reverses the
            // winding. Recast reads a triangle's facing from its winding, so a floor would seem to
            // face down; swapping two indices turns it back. Starting at `before` leaves the
            // colliders added earlier alone.
            if (glm::determinant(glm::mat3(m)) < 0)
                for (size_t i = before; i + 2 < out.indices.size(); i += 3) std::swap(out.indices[i + 1], out.indices[i + 2]);
        } else if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
            // The largest axis sets the radius, so the shape stays round: radius 0.5 under scale
            // (1, 2, 3) becomes 1.5.
            const glm::vec3 s = glm::abs(go.transform().lossyScale());
            AddSphere(out, glm::vec3(m * glm::vec4(sphere->center(), 1.0f)), sphere->radius() * std::max({s.x, s.y, s.z}));
        } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(c)) {
            // Near enough for walking round it or on it: its bounding box.
            glm::vec3 size(capsule->radius() * 2.0f);
            // The clamp keeps the axis a valid vector index. The height is never less than the
            // diameter: radius 0.5 with height 0.6 gives 1.0 along the axis.
            size[std::clamp(capsule->direction(), 0, 2)] = std::max(capsule->height(), capsule->radius() * 2.0f);
            out.AddBox(m, capsule->center(), size);
        }
    }
    for (OffMeshLink* l : top.gameObject().GetComponentsInChildren<OffMeshLink>(false)) {
        if (!l->enabled() || !l->activated) continue;
        NavMeshLinkData d;
        d.start = l->startPosition();
        d.end = l->endPosition();
        d.radius = l->radius;
        d.bidirectional = l->biDirectional;
        d.area = static_cast<uint8_t>(l->area);
        // The id is the link's index in out.links; skipped links use up no number.
        d.userId = static_cast<uint32_t>(out.links.size());
        out.links.push_back(d);
    }
}

bool NavMeshSurface::BuildNavMesh() {
    const auto t0 = std::chrono::steady_clock::now();
    NavMeshSourceGeometry geometry;
    CollectSources(geometry);
    NavMeshBuildResult result = NavMeshBuilder::Build(geometry, settings);
    // Whatever the outcome, this surface's old mesh is gone: agents must not walk a stale floor.
    detail::NavWorld& w = detail::NavWorld::Get();
    w.RemoveMesh(this);
    // Taken here so that a failed build reports its time as well; on success it is measured again
    // once the crowd is set up.
    lastBuildMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!result.mesh) {
        Log::Error("NavMeshSurface on '{0}': no navigation mesh built: {1}", gameObject().Path(), result.error);
        return false;
    }
    // The crowd's largest agent radius is twice the build radius but at least 2: 0.4 gives 2, 1.5
    // gives 3.
    w.SetMesh(this, std::move(result), geometry, maxAgents, std::max(2.0f, settings.agentRadius * 2.0f),
              {avoidanceDivisions, avoidanceRings, avoidanceDepth});
    lastBuildMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // SetMesh returns nothing, but drops the mesh and clears the owner when the query or the crowd
    // cannot be created, so ownership tells whether it succeeded.
    return w.owner() == this;
}

void NavMeshSurface::RemoveData() { detail::NavWorld::Get().RemoveMesh(this); }

bool NavMeshSurface::hasData() const { return detail::NavWorld::Get().owner() == this; }

void NavMeshSurface::OnEnable() {
    // Built in Start the first time, when every object of the scene is alive; again on re-enabling.
    if (started_ && buildOnStart) BuildNavMesh();
}

void NavMeshSurface::Start() {
    started_ = true;
    if (buildOnStart) BuildNavMesh();
}

void NavMeshSurface::OnDisable() { RemoveData(); }
// After OnDisable has removed the mesh this does nothing, since the owner is already cleared.
void NavMeshSurface::OnDestroy() { RemoveData(); }

void NavMeshSurface::Read(ComponentReader& r) {
    r.Ref("root", root);
    r.Field("layerMask", layerMask);
    r.Field("agentRadius", settings.agentRadius);
    r.Field("agentHeight", settings.agentHeight);
    r.Field("agentClimb", settings.agentClimb);
    r.Field("agentSlope", settings.agentSlope);
    r.Field("cellSize", settings.cellSize);
    r.Field("cellHeight", settings.cellHeight);
    r.Field("minRegionArea", settings.minRegionArea);
    r.Field("buildOnStart", buildOnStart);
    r.Field("maxAgents", maxAgents);
    // NavWorld narrows these three values to unsigned char, so the limits also keep them from
    // wrapping. An out-of-range value is reported and replaced by the default: 20 becomes 7.
    if (r.Field("avoidanceDivisions", avoidanceDivisions) && (avoidanceDivisions < 1 || avoidanceDivisions > 16)) {
        r.FieldError("avoidanceDivisions", "must be 1..16");
        avoidanceDivisions = 7;
    }
    if (r.Field("avoidanceRings", avoidanceRings) && (avoidanceRings < 1 || avoidanceRings > 4)) {
        r.FieldError("avoidanceRings", "must be 1..4");
        avoidanceRings = 2;
    }
    if (r.Field("avoidanceDepth", avoidanceDepth) && (avoidanceDepth < 1 || avoidanceDepth > 5)) {
        r.FieldError("avoidanceDepth", "must be 1..5");
        avoidanceDepth = 3;
    }
}

}  // namespace Engine
