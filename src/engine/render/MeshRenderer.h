#pragma once
// Draws a mesh with a material at its object's transform. Scene data:
//   {"type": "MeshRenderer", "mesh": "Cube", "material": "Ground", "color": [1, 0, 0, 1], "castShadows": true}
// "color" goes into the renderer's property block as "_Color", so differently coloured objects still
// share one material and draw together. "distantMesh" with "distantFrom" (metres from the camera):
// the mesh drawn (and casting the shadow) beyond that distance, fewer triangles of the same vertices.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace Engine {

class MeshRenderer : public Component {
public:
    KERFUZZ_COMPONENT_TYPE(MeshRenderer)

    bool castShadows = true;

    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
    /// Drawn instead of the mesh when the object is further than `distantFrom` from the camera.
    const std::shared_ptr<Mesh>& distantMesh() const { return distantMesh_; }
    float distantFrom() const { return distantFrom_; }
    void SetDistantMesh(std::shared_ptr<Mesh> mesh, float from) {
        distantMesh_ = std::move(mesh);
        distantFrom_ = from;
    }

    /// The material shared with other renderers; changing it changes them all.
    const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    /// This renderer's own copy of its material, made on first use (it no longer draws with the others).
    Material& material();

    /// Copies the renderer's values into `block` (emptying it first).
    void GetPropertyBlock(MaterialPropertyBlock& block) const;
    /// Replaces the renderer's values; an empty block removes them.
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    bool HasPropertyBlock() const { return !block_.isEmpty(); }
    const PropertySheet& propertyBlock() const { return block_.properties(); }

    /// World-space box around the mesh.
    Bounds bounds() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Read(ComponentReader& r) override;

    // Renderer bookkeeping: per-instance values resolved from block, material and shader defaults.
    struct DrawCache {
        uint32_t blockVersion = 0;
        uint32_t materialVersion = 0;
        const Material* material = nullptr;
        const ShaderVariant* variant = nullptr;
        bool ownBatch = false;  ///< the block holds values that can't travel per instance
        std::vector<glm::vec4> instanced;
        uint32_t transformVersion = ~0u;
        const Mesh* mesh = nullptr;
        const glm::mat4* world = nullptr;  ///< the transform's matrix, fresh for this frame
        glm::vec3 sphereCenter{0.0f};
        float sphereRadius = 0.0f;
        int registryIndex = -1;
    };
    DrawCache& drawCache() { return cache_; }
    uint32_t blockVersion() const { return blockVersion_; }

private:
    std::shared_ptr<Mesh> mesh_;
    std::shared_ptr<Mesh> distantMesh_;
    float distantFrom_ = 0.0f;
    std::shared_ptr<Material> material_;
    bool ownMaterial_ = false;
    MaterialPropertyBlock block_;
    uint32_t blockVersion_ = 1;
    DrawCache cache_;
};

}  // namespace Engine
