/*
 * Checks a triangle mesh and wraps it in a Bullet shape. The shape reads vertex and index buffers
 * owned by this component, so BuildShape refills those buffers and makes the shape in one go.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/physics/BulletMath.h"

namespace Engine {

KERFUZZ_COMPONENT(MeshCollider);

// Defaulted here because the header only forward-declares the Bullet type that meshData_ owns, and
// deleting it needs the full type.
MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::SetMesh(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    ShapeChanged();
}

void MeshCollider::Read(ComponentReader& reader) {
    Collider::Read(reader);
    reader.Field("vertices", vertices_);
    reader.Field("indices", indices_);
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(const glm::vec3& scale) const {
    // A shape from an earlier build still points at this data, so it must not be used once a new
    // build begins.
    meshData_.reset();
    // A mesh not yet filled in gives no shape and no error.
    if (vertices_.empty() || indices_.size() < 3) return nullptr;
    if (indices_.size() % 3 != 0) {
        Log::Error("MeshCollider on '{0}': {1} indices is not a whole number of triangles", gameObject().Path(),
                   indices_.size());
        return nullptr;
    }
    // Bullet would read past the vertex buffer on a bad index: with 4 vertices, 3 is the last one
    // allowed.
    for (uint32_t i : indices_)
        if (i >= vertices_.size()) {
            Log::Error("MeshCollider on '{0}': index {1} is past the {2} vertices", gameObject().Path(), i, vertices_.size());
            return nullptr;
        }
    scaledVertices_.clear();
    scaledVertices_.reserve(vertices_.size() * 3);
    for (const glm::vec3& v : vertices_) {
        const glm::vec3 s = v * scale;
        scaledVertices_.insert(scaledVertices_.end(), {s.x, s.y, s.z});
    }
    triangleIndices_.assign(indices_.begin(), indices_.end());
    // Keeps pointers to both vectors rather than copies, so neither may be resized while the shape
    // is in use.
    meshData_ = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(triangleIndices_.size() / 3), triangleIndices_.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(vertices_.size()), scaledVertices_.data(), static_cast<int>(3 * sizeof(float)));
    return std::make_unique<btBvhTriangleMeshShape>(meshData_.get(), true);
}

float MeshCollider::Volume(const glm::vec3&) const { return 0.0f; }

}  // namespace Engine
