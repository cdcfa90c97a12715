/*
 * Turns the registered cameras, lights and mesh renderers into passes of instanced batches and
 * hands them to a backend. `DrawFrame` is the hub: for each camera in depth order it fills the
 * shared `pass_` and submits it before the next camera overwrites it, then ends the backend's
 * frame and runs the overlays. Building a pass first brings each renderer's draw cache up to date,
 * then culls, groups and sorts from that cache, once for the view and, with shadows on, once more
 * for the casters. The second round reads caches the first one refreshed, so that order matters.
 * The scratch vectors persist between frames to save allocations.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Window.h"

namespace Engine {

namespace {
// Width of the square shadow map in texels; `PlaceShadowBox` snaps to a grid of this many steps
// across the box.
constexpr int kShadowMapSize = 1024;
// Batches with this queue or higher are not sorted by distance, either inside the batch or against
// each other.
constexpr int kTransparentQueue = 3000;

// Six inward-facing planes taken from a view-projection matrix. A point is inside when -w <= x <=
// w in clip space, and likewise for y and z, so each plane is the matrix's fourth row plus or
// minus one of the others.
struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& m) {
        const glm::mat4 t = glm::transpose(m);  // rows of m
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        // Unit normals make `dot + w` a distance in world units, which `Sees` can compare with a
        // sphere's radius.
        for (auto& p : planes) p /= glm::length(glm::vec3(p));
    }
    // A sphere is rejected only when it lies wholly behind one plane. One near a corner can pass
    // while outside the volume, which costs a draw but doesn't lose a visible object.
    bool Sees(const glm::vec3& c, float r) const {
        for (const auto& p : planes)
            if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

// The shadow map's box as its eight corners, for telling which renderers reach into it.
struct ShadowBox {
    glm::vec3 corners[8];
    glm::vec3 axes[3];
    explicit ShadowBox(const glm::mat4& viewProjection) {
        const glm::mat4 inv = glm::inverse(viewProjection);
        for (int i = 0; i < 8; ++i) {
            // The low three bits of `i` choose the signs of x, y and z in clip space: i = 5 gives
            // (1, -1, 1).
            const glm::vec4 p = inv * glm::vec4(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1, 1);
            corners[i] = glm::vec3(p) / p.w;
        }
        // Corners 1, 2 and 4 differ from corner 0 in one bit each, so these differences are the
        // box's three edge directions. Unit length keeps `margin` in world units in `Meets`.
        for (int k = 0; k < 3; ++k) axes[k] = glm::normalize(corners[1 << k] - corners[0]);
    }
    // Whether the box `bounds` through `m`, grown by `margin`, meets this one: a separating-axis test
    // on both boxes' own axes. The edge-by-edge axes are left out, so a few boxes that just miss
    // still count as meeting, never the other way round.
    bool Meets(const glm::mat4& m, const Bounds& bounds, float margin) const {
        const glm::vec3 centre = glm::vec3(m * glm::vec4(bounds.center(), 1.0f));
        const glm::vec3 e = bounds.extents();
        // World-space half edges of the bounds, scale included. Projected on an axis, the sum of
        // their absolute values is the half-length of the box's shadow there, without transforming
        // eight corners.
        const glm::vec3 half[3] = {glm::vec3(m[0]) * e.x, glm::vec3(m[1]) * e.y, glm::vec3(m[2]) * e.z};
        auto apart = [&](const glm::vec3& axis) {
            float lo = glm::dot(corners[0], axis), hi = lo;
            for (int i = 1; i < 8; ++i) {
                const float d = glm::dot(corners[i], axis);
                lo = std::min(lo, d);
                hi = std::max(hi, d);
            }
            const float r = std::abs(glm::dot(half[0], axis)) + std::abs(glm::dot(half[1], axis)) +
                            std::abs(glm::dot(half[2], axis)) + margin;
            const float c = glm::dot(centre, axis);
            return c + r < lo || c - r > hi;
        };
        for (const glm::vec3& axis : axes)
            if (apart(axis)) return false;
        for (int k = 0; k < 3; ++k) {
            // A column squashed to nearly zero length has no direction to normalize, so its axis
            // is skipped. Leaving out a test can only make the answer "meets".
            const float len = glm::length(glm::vec3(m[k]));
            if (len > 1e-6f && apart(glm::vec3(m[k]) / len)) return false;
        }
        return true;
    }
};

// Keeps the renderer's resolved per-instance values and world bounding sphere up to date.
bool Refresh(MeshRenderer& r) {
    const Material* material = r.sharedMaterial().get();
    const Mesh* mesh = r.mesh().get();
    if (!material || !mesh || !material->variant()) return false;
    auto& c = r.drawCache();
    const ShaderVariant* variant = material->variant();
    if (c.material != material || c.materialVersion != material->version() || c.blockVersion != r.blockVersion() ||
        c.variant != variant) {
        const Shader& shader = *variant->shader;
        const PropertySheet& block = r.propertyBlock();
        const PropertySheet& props = material->properties();
        c.instanced.resize(shader.instancedProperties().size());
        for (size_t i = 0; i < c.instanced.size(); ++i) {
            const InstancedProperty& ip = shader.instancedProperties()[i];
            const PropertyValue* v = block.Find(ip.id);
            // The renderer's own block wins over the material, and the shader's declared default
            // comes last.
            if (!v) v = props.Find(ip.id);
            glm::vec4 value = v ? v->AsVector() : ip.defaultValue;
            // A float takes a whole vec4 in the instance record with the value in x: 0.5 becomes
            // (0.5, 0, 0, 0).
            if (ip.type == PropertyType::Float) value = glm::vec4(v ? v->AsFloat() : ip.defaultValue.x, 0, 0, 0);
            c.instanced[i] = value;
        }
        // A block value the shader doesn't declare as instanced has to be set as a uniform for the
        // whole draw call, so such a renderer can't share its batch with others.
        c.ownBatch = false;
        for (const auto& v : block.values())
            if (!shader.FindInstanced(v.id)) c.ownBatch = true;
        c.material = material;
        c.materialVersion = material->version();
        c.blockVersion = r.blockVersion();
        c.variant = variant;
        // Marks the sphere as stale, so the block below computes it again.
        c.transformVersion = ~0u;
    }
    const Transform& t = r.transform();
    c.world = &t.localToWorldMatrix();
    if (c.transformVersion != t.version() || c.mesh != mesh) {
        const glm::mat4& m = *c.world;
        const Bounds& b = mesh->bounds();
        c.sphereCenter = glm::vec3(m * glm::vec4(b.center(), 1.0f));
        // The largest axis scale keeps the sphere around the mesh under uneven scaling: with
        // extents of length 2 and scales 1, 3 and 1 the radius is 6.
        const float scale = std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
        c.sphereRadius = glm::length(b.extents()) * scale;
        c.transformVersion = t.version();
        c.mesh = mesh;
    }
    return true;
}
}  // namespace

Renderer& Renderer::Get() {
    static Renderer r;
    return r;
}

Renderer::Renderer() : backend_(std::make_unique<NullRenderBackend>()) {}

// A null `backend` is replaced by the null one, so `backend_` can be dereferenced without a check.
// The window is only pointed to, not owned, and must outlive its use here.
void Renderer::Attach(std::unique_ptr<RenderBackend> backend, Window* window) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
    window_ = window;
}

void Renderer::Detach() { Attach(nullptr, nullptr); }

int Renderer::screenWidth() const { return window_ ? window_->drawableWidth() : headlessSize_.x; }
int Renderer::screenHeight() const { return window_ ? window_->drawableHeight() : headlessSize_.y; }
// Clamped so that neither side is zero or negative: (0, 720) becomes (1, 720).
void Renderer::SetHeadlessScreenSize(int width, int height) { headlessSize_ = {std::max(width, 1), std::max(height, 1)}; }

void Renderer::Register(MeshRenderer* r) {
    auto& c = r->drawCache();
    // An index of zero or more means already registered, which makes a repeated call harmless
    // without searching the list.
    if (c.registryIndex >= 0) return;
    c.registryIndex = static_cast<int>(renderers_.size());
    renderers_.push_back(r);
}

void Renderer::Unregister(MeshRenderer* r) {
    auto& c = r->drawCache();
    if (c.registryIndex < 0) return;
    const auto i = static_cast<size_t>(c.registryIndex);
    // The last renderer fills the gap, so removal takes constant time but changes the list's
    // order. With A, B, C, removing A leaves C, B and gives C index 0.
    renderers_[i] = renderers_.back();
    renderers_[i]->drawCache().registryIndex = static_cast<int>(i);
    renderers_.pop_back();
    // Has to come after the swap: when `r` is itself the last entry, the line that re-indexes the
    // moved renderer writes to this same field.
    c.registryIndex = -1;
}

void Renderer::Register(Camera* c) {
    if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}

void Renderer::Unregister(Camera* c) { cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), c), cameras_.end()); }

void Renderer::Register(Light* l) {
    if (std::find(lights_.begin(), lights_.end(), l) == lights_.end()) lights_.push_back(l);
}

void Renderer::Unregister(Light* l) { lights_.erase(std::remove(lights_.begin(), lights_.end(), l), lights_.end()); }

const std::vector<Camera*>& Renderer::cameras() {
    // Depth may change at any time, so keep the order fresh; stable keeps enabling order on ties.
    std::stable_sort(cameras_.begin(), cameras_.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return cameras_;
}

int Renderer::AddOverlay(std::function<void()> draw) {
    overlays_.push_back({nextOverlay_, std::move(draw)});
    // Returns the id just stored and then advances. `Reset` doesn't rewind the counter, so an old
    // id can't remove a newer overlay.
    return nextOverlay_++;
}

void Renderer::RemoveOverlay(int id) {
    overlays_.erase(std::remove_if(overlays_.begin(), overlays_.end(), [id](const Overlay& o) { return o.id == id; }),
                    overlays_.end());
}

void Renderer::Reset() {
    // The renderers may outlive this call; without clearing their indices, a later `Register`
    // would take them for registered and ignore them.
    for (MeshRenderer* r : renderers_) r->drawCache().registryIndex = -1;
    renderers_.clear();
    cameras_.clear();
    lights_.clear();
    overlays_.clear();
    stats_ = {};
}

// Groups `visible` into batches that share variant, material, mesh, override owner and shadow
// flag, then writes their instance records into `list`. For the view, `shadowed_` must run
// parallel to `visible`; the shadow pass doesn't read it. `eye` is the camera's position in both
// passes.
void Renderer::BuildDrawList(const std::vector<MeshRenderer*>& visible, DrawList& list, bool shadowPass, const glm::vec3& eye) {
    list.Clear();
    for (auto& g : groups_) g.members.clear();
    size_t last = 0;
    size_t used = 0;
    for (size_t vi = 0; vi < visible.size(); ++vi) {
        MeshRenderer* r = visible[vi];
        const auto& c = r->drawCache();
        const MeshRenderer* own = c.ownBatch ? r : nullptr;
        const bool shadowed = !shadowPass && shadowed_[vi];
        // Far from the camera. A renderer's own distant mesh always casts its shadow: a shadow-map
        // texel is several centimetres, coarser than anything the fine mesh adds.
        const Mesh* mesh = c.mesh;
        // Distances are compared squared, which avoids a root. With `distantRadii` 20 and a sphere
        // of radius 2 the switch comes at 40 units, so beyond 1600. A renderer's own distant mesh
        // takes precedence over the one attached to its mesh.
        const glm::vec3 d = c.sphereCenter - eye;
        if (const Mesh* distant = r->distantMesh().get(); distant && r->distantFrom() > 0.0f) {
            if (shadowPass || glm::dot(d, d) > r->distantFrom() * r->distantFrom()) mesh = distant;
        } else if (mesh->distant && mesh->distantRadii > 0.0f) {
            const float far = mesh->distantRadii * c.sphereRadius;
            if (glm::dot(d, d) > far * far) mesh = mesh->distant.get();
        }
        auto same = [&](const Group& g) {
            return g.variant == c.variant && g.material == c.material && g.mesh == mesh && g.own == own && g.shadowed == shadowed;
        };
        size_t gi = used;
        // Neighbours in the list often share a group, so the previous one is tried before the
        // scan.
        if (last < used && same(groups_[last])) {
            gi = last;
        } else {
            for (size_t k = 0; k < used; ++k)
                if (same(groups_[k])) {
                    gi = k;
                    break;
                }
        }
        if (gi == used) {
            // Group slots left from earlier frames are reused. Their members were cleared at the
            // top, and the key fields are all overwritten here.
            if (used == groups_.size()) groups_.emplace_back();
            Group& g = groups_[used++];
            g.queue = c.material->renderQueue;
            g.variant = c.variant;
            g.material = c.material;
            g.mesh = mesh;
            g.own = own;
            g.shadowed = shadowed;
        }
        groups_[gi].members.push_back(r);
        last = gi;
    }
    // Spare groups keep their member capacity for the next frame, but not without bound.
    if (groups_.size() > used + 64) groups_.resize(used + 64);
    // Opaque instances nearest first: what they hide fails the depth test before it is shaded
    // (a software rasterizer would otherwise shade the crowd behind the first row too). Batches too
    // go by their nearest instance: the crowd and the track before the sea floor and the islands.
    for (size_t k = 0; k < used; ++k) {
        Group& g = groups_[k];
        g.nearest = 0.0f;
        if (shadowPass || g.queue >= kTransparentQueue) continue;
        byDistance_.clear();
        for (MeshRenderer* r : g.members) {
            const glm::vec3 d = r->drawCache().sphereCenter - eye;
            byDistance_.emplace_back(glm::dot(d, d), r);
        }
        std::sort(byDistance_.begin(), byDistance_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < byDistance_.size(); ++i) g.members[i] = byDistance_[i].second;
        // `front()` is valid because a group only comes into use together with its first member.
        g.nearest = byDistance_.front().first;
    }
    groupOrder_.resize(used);
    for (size_t k = 0; k < used; ++k) groupOrder_[k] = k;
    // Sorts indices so the groups and their member vectors stay put. The queue decides first, then
    // distance; the remaining fields order ties. In the shadow pass `nearest` is 0 throughout, so
    // batches of one queue line up by variant, then material.
    std::sort(groupOrder_.begin(), groupOrder_.end(), [&](size_t a, size_t b) {
        const Group &x = groups_[a], &y = groups_[b];
        return std::tie(x.queue, x.nearest, x.variant, x.material, x.mesh, x.own, x.shadowed) <
               std::tie(y.queue, y.nearest, y.variant, y.material, y.mesh, y.own, y.shadowed);
    });
    for (size_t k : groupOrder_) {
        Group& g = groups_[k];
        DrawBatch b;
        b.mesh = g.mesh;
        b.material = g.material;
        b.variant = g.variant;
        // Points into the renderer's own block, so the list must be drawn before that renderer
        // changes or goes away.
        b.overrides = g.own ? &g.own->propertyBlock() : nullptr;
        b.shadowed = g.shadowed;
        b.instanceStride = g.variant->shader->instanceStride();
        // Counted in vec4s, not instances: after a first batch of 3 instances with stride 6, the
        // next one starts at 18.
        b.firstVector = static_cast<int>(list.instances.size());
        b.instanceCount = static_cast<int>(g.members.size());
        list.batches.push_back(b);
        list.instances.resize(list.instances.size() + g.members.size() * static_cast<size_t>(b.instanceStride));
        // Taken after the resize, which may move the storage.
        glm::vec4* out = list.instances.data() + b.firstVector;
        for (MeshRenderer* r : g.members) {
            const auto& c = r->drawCache();
            const glm::mat4& m = *c.world;
            out[0] = m[0];
            out[1] = m[1];
            out[2] = m[2];
            out[3] = m[3];
            // Fits exactly: `Refresh` sized `instanced` to the shader's instanced properties, and
            // the stride is 4 more than that.
            std::copy(c.instanced.begin(), c.instanced.end(), out + 4);
            out += b.instanceStride;
        }
    }
    (shadowPass ? stats_.shadowBatches : stats_.batches) += static_cast<int>(list.batches.size());
    // Added up over the frame's cameras, so a renderer seen by two of them counts twice.
    if (!shadowPass) stats_.instances += static_cast<int>(visible.size());
}

void Renderer::PlaceShadowBox(Camera& camera, const Light& light, RenderPass& pass) const {
    // An orthographic box around the part of the view nearest the camera, moved in whole shadow-map
    // texels so shadow edges don't crawl as the camera moves.
    const float radius = std::max(light.shadowDistance, 1.0f) * 0.5f;
    const glm::vec3 dir = glm::normalize(light.transform().forward());
    // A light within about 8 degrees of vertical is nearly parallel to the y axis, which would
    // leave `lookAt` without a usable sideways direction.
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::vec3 centre = pass.cameraPosition + camera.transform().forward() * radius;
    // Rotation only, with no translation, so the texel grid stays fixed in the world while the
    // camera moves.
    const glm::mat4 lightRot = glm::lookAt(glm::vec3(0.0f), dir, up);
    glm::vec3 ls = glm::vec3(lightRot * glm::vec4(centre, 1.0f));
    const float texel = 2.0f * radius / static_cast<float>(kShadowMapSize);
    // With a shadow distance of 40 the radius is 20 and a texel 40 / 1024 = 0.0390625, so x = 1.0
    // (25.6 texels) snaps down to 25 texels, 0.9765625.
    ls.x = std::floor(ls.x / texel) * texel;
    ls.y = std::floor(ls.y / texel) * texel;
    centre = glm::vec3(glm::inverse(lightRot) * glm::vec4(ls, 1.0f));
    const float back = radius + 60.0f;  // casters up to this far towards the light still shade the box
    const glm::mat4 lightView = glm::lookAt(centre - dir * back, centre, up);
    // The eye sits `back` before the centre, so the far plane lies `radius` beyond it: with radius
    // 20, 80 and 100 units from the eye.
    const glm::mat4 lightProj = glm::ortho(-radius, radius, -radius, radius, 0.1f, back + radius);
    pass.shadowViewProjection = lightProj * lightView;
}

void Renderer::BuildPass(Camera& camera, const Light* light, RenderPass& pass) {
    pass.view = camera.worldToCameraMatrix();
    pass.projection = camera.projectionMatrix();
    pass.viewProjection = pass.projection * pass.view;
    pass.cameraPosition = camera.transform().position();
    pass.viewport = camera.pixelRect();
    pass.clearFlags = camera.clearFlags;
    pass.clearColor = camera.backgroundColor;
    pass.shadows = light && light->shadows && light->shadowStrength > 0 && light->intensity > 0;
    if (pass.shadows) PlaceShadowBox(camera, *light, pass);
    const ShadowBox box(pass.shadowViewProjection);

    const Frustum frustum(pass.viewProjection);
    visible_.clear();
    shadowed_.clear();
    for (MeshRenderer* r : renderers_) {
        // Comes before the layer test so that renderers this camera masks out still have a current
        // cache for the caster loop below, which doesn't look at the mask.
        if (!Refresh(*r)) continue;
        // The mask keeps the shift within 32 bits, so layers wrap: 33 tests bit 1.
        if (!(camera.cullingMask & (1 << (r->gameObject().layer() & 31)))) continue;
        const auto& c = r->drawCache();
        if (frustum.Sees(c.sphereCenter, c.sphereRadius)) {
            visible_.push_back(r);
            // The fragment stage looks the map up a few centimetres off the surface.
            shadowed_.push_back(pass.shadows && box.Meets(*c.world, c.mesh->bounds(), 0.05f));
        } else {
            // Counts only renderers outside the frustum, not those skipped by layer or for want of
            // a mesh or material.
            stats_.culled++;
        }
    }
    // Has to run before `visible_` is refilled with casters; the finished list keeps no reference
    // to it.
    BuildDrawList(visible_, pass.opaque, false, pass.cameraPosition);

    pass.shadowCasters.Clear();
    if (!pass.shadows) return;
    // Casters are culled against the light's box, not the camera's view, since an object out of
    // sight can still throw a shadow into it.
    const Frustum casters(pass.shadowViewProjection);
    visible_.clear();
    for (MeshRenderer* r : renderers_) {
        if (!r->castShadows || !r->drawCache().variant) continue;
        if (r->drawCache().material != r->sharedMaterial().get()) continue;  // skipped above (no mesh or shader)
        const auto& c = r->drawCache();
        if (casters.Sees(c.sphereCenter, c.sphereRadius)) visible_.push_back(r);
    }
    BuildDrawList(visible_, pass.shadowCasters, true, pass.cameraPosition);
}

void Renderer::DrawFrame() {
    stats_ = {};
    const Light* light = Light::main();
    FrameLighting lighting;
    lighting.sky = RenderSettings::Current();
    lighting.ambient = glm::vec3(lighting.sky.ambientLight);
    if (light) {
        // `forward` is the way the light travels; shading wants the direction back towards it.
        lighting.toLight = -glm::normalize(light->transform().forward());
        lighting.lightColor = glm::vec3(light->color) * light->intensity;
        lighting.shadowStrength = light->shadowStrength;
    }
    backend_->BeginFrame({screenWidth(), screenHeight()}, lighting);
    for (Camera* camera : cameras()) {
        BuildPass(*camera, light, pass_);
        backend_->DrawPass(pass_);
        stats_.passes++;
    }
    backend_->EndFrame();
    for (size_t i = 0; i < overlays_.size(); ++i) overlays_[i].draw();
}

void Renderer::RenderFrame() {
    // Nothing would see a frame drawn over the null backend: skip culling and batching altogether
    // (a headless run's frame would otherwise spend most of its time here).
    if (!window_ && backend_->isHeadless()) return;
    DrawFrame();
    if (window_) window_->Swap();
}

// Draws afresh and reads before any swap, since a back buffer's contents can't be relied on after
// it has been shown. The overlays are drawn too, so they appear in the image.
bool Renderer::Capture(Image& out) {
    if (backend_->isHeadless()) return false;
    DrawFrame();
    return backend_->ReadPixels(out);
}

bool Renderer::SaveScreenshot(const std::string& path) {
    Image image;
    if (!Capture(image)) {
        Log::Error("Can't take a screenshot into {0}: nothing is drawn without a window", path);
        return false;
    }
    return image.WritePng(path);
}

}  // namespace Engine
