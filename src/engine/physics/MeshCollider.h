#pragma once
// A triangle mesh for static level geometry (also allowed on kinematic bodies, never on dynamic ones).
#include <cstdint>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider.h"

class btTriangleIndexVertexArray;

namespace Engine {

class MeshCollider final : public Collider {
public:
    KERFUZZ_COMPONENT_TYPE(MeshCollider)
    MeshCollider();
    ~MeshCollider() override;

    /// Vertices in the object's space and three indices per triangle.
    void SetMesh(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices);
    const std::vector<glm::vec3>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    /// Scene data: "vertices": [[x,y,z], ...], "indices": [i0, i1, i2, ...].
    void Read(ComponentReader& reader) override;

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const glm::vec3& scale) const override;
    float Volume(const glm::vec3& scale) const override;
    bool IsConcave() const override { return true; }

private:
    std::vector<glm::vec3> vertices_;
    std::vector<uint32_t> indices_;
    // The built shape reads these; they live until the next build.
    mutable std::vector<float> scaledVertices_;
    mutable std::vector<int> triangleIndices_;
    mutable std::unique_ptr<btTriangleIndexVertexArray> meshData_;
};

}  // namespace Engine
