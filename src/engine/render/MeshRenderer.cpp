/*
 * Gives an object a mesh, a material and its own property values, and keeps it on the Renderer's
 * list from enable to disable. Read fills these from scene data, and Awake falls back to the
 * "Default" material when none is set. Per-object values live in the block, so renderers can go on
 * sharing one material. Code that changes the block must also raise blockVersion_, because
 * Renderer.cpp rebuilds its cached instance values only when a version or pointer differs.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/Meshes.h"
#include "engine/render/Renderer.h"

namespace Engine {

KERFUZZ_COMPONENT(MeshRenderer);

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    material_ = std::move(material);
    ownMaterial_ = false;
}

Material& MeshRenderer::material() {
    if (!material_) material_ = Materials::Get("Default");
    // Copies on the first call only. The new address also takes this renderer out of the shared
    // draw group, since groups compare material pointers.
    if (!ownMaterial_) {
        material_ = std::make_shared<Material>(*material_);
        ownMaterial_ = true;
    }
    return *material_;
}

void MeshRenderer::GetPropertyBlock(MaterialPropertyBlock& block) const { block = block_; }

void MeshRenderer::SetPropertyBlock(const MaterialPropertyBlock& block) {
    if (block.properties() == block_.properties()) return;  // animators write often; unchanged blocks cost nothing
    block_ = block;
    ++blockVersion_;
}

Bounds MeshRenderer::bounds() const {
    // Without a mesh the box shrinks to the object's position.
    if (!mesh_) return {transform().position(), transform().position()};
    const Bounds& local = mesh_->bounds();
    const glm::mat4& m = transform().localToWorldMatrix();
    // Starts from a real corner, so no default value can widen the box. All eight corners are
    // needed because rotation can make any of them the extreme.
    Bounds b{glm::vec3(m * glm::vec4(local.min, 1.0f)), glm::vec3(m * glm::vec4(local.min, 1.0f))};
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the corner: 5 (binary 101) takes max x, min y, max z.
        const glm::vec3 corner((i & 1) ? local.max.x : local.min.x, (i & 2) ? local.max.y : local.min.y,
                               (i & 4) ? local.max.z : local.min.z);
        b.Encapsulate(glm::vec3(m * glm::vec4(corner, 1.0f)));
    }
    return b;
}

void MeshRenderer::Awake() {
    if (!material_) material_ = Materials::Get("Default");
}

void MeshRenderer::OnEnable() { Renderer::Get().Register(this); }
void MeshRenderer::OnDisable() { Renderer::Get().Unregister(this); }
// After OnDisable this does nothing, because the registry index is already -1.
void MeshRenderer::OnDestroy() { Renderer::Get().Unregister(this); }

void MeshRenderer::Read(ComponentReader& r) {
    std::string meshName, materialName;
    if (r.Field("mesh", meshName)) {
        mesh_ = Meshes::Get(meshName);
        if (!mesh_) r.FieldError("mesh", "no mesh named '" + meshName + "'");
    }
    if (r.Field("material", materialName)) {
        material_ = Materials::Get(materialName);
        if (!material_) r.FieldError("material", "no material named '" + materialName + "'");
    }
    glm::vec4 color(1.0f);
    if (r.Field("color", color)) {
        block_.SetColor("_Color", color);
        ++blockVersion_;
    }
    r.Field("castShadows", castShadows);
    std::string distantName;
    if (r.Field("distantMesh", distantName)) {
        distantMesh_ = Meshes::Get(distantName);
        if (!distantMesh_) r.FieldError("distantMesh", "no mesh named '" + distantName + "'");
    }
    if (float from = 0.0f; r.Field("distantFrom", from)) {
        if (from >= 0.0f)
            distantFrom_ = from;
        else
            r.FieldError("distantFrom", "a distance can't be negative");
    }
}

}  // namespace Engine
