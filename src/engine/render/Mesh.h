#pragma once
// Triangle mesh data: positions, normals, texture coordinates and indices (counter-clockwise front
// faces), with its bounding box. The GL backend uploads it when the version changes.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 extents() const { return (max - min) * 0.5f; }
    void Encapsulate(const glm::vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
};

class Mesh {
public:
    std::string name;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<uint32_t> indices;

    int vertexCount() const { return static_cast<int>(positions.size()); }
    int indexCount() const { return static_cast<int>(indices.size()); }

    const Bounds& bounds() const { return bounds_; }
    /// Box around the positions.
    void RecalculateBounds();
    /// Sets the box explicitly (baked meshes cover every pose the shader can move them into).
    void SetBounds(const Bounds& b) { bounds_ = b; }
    /// Smooth normals from the triangles.
    void RecalculateNormals();
    /// Appends `other` moved by `transform` (normals rotated accordingly).
    void Append(const Mesh& other, const glm::mat4& transform = glm::mat4(1.0f));

    /// Marks the data changed.
    void Apply() { ++version_; }
    uint32_t version() const { return version_; }
    /// The backend's buffers for this mesh (freed with it).
    mutable std::shared_ptr<void> gpu;

    /// A coarser version drawn once the object is further away than `distantRadii` times its own
    /// bounding radius (it then covers a few dozen pixels); a renderer's own distant mesh comes first.
    std::shared_ptr<Mesh> distant;
    float distantRadii = 0.0f;

    /// Binary mesh file: "KZMESH01", counts, bounds, then the arrays. Logs and returns false on failure.
    bool WriteFile(const std::string& path) const;
    static std::shared_ptr<Mesh> ReadFile(const std::string& path);

private:
    Bounds bounds_;
    uint32_t version_ = 1;
};

}  // namespace Engine
