/*
 * Computes bounds and smooth normals, joins meshes and stores them in a binary file. WriteFile and
 * ReadFile must agree on the layout: magic, two counts, bounds, then positions, normals, texture
 * coordinates and indices, all as raw memory. Append updates the bounds and version itself; after
 * the Recalculate methods or direct edits the caller has to call Apply.
 */
#include "engine/render/Mesh.h"

#include <cstring>
#include <fstream>

#include "engine/core/Log.h"

namespace Engine {

namespace {
constexpr char kMeshMagic[8] = {'K', 'Z', 'M', 'E', 'S', 'H', '0', '1'};
constexpr uint32_t kMaxElements = 1u << 24;

template <class T>
void WriteArray(std::ofstream& out, const std::vector<T>& v) {
    out.write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size() * sizeof(T)));
}
template <class T>
void ReadArray(std::ifstream& in, std::vector<T>& v, uint32_t count) {
    v.resize(count);
    in.read(reinterpret_cast<char*>(v.data()), static_cast<std::streamsize>(v.size() * sizeof(T)));
}
}  // namespace

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        bounds_ = {};
        return;
    }
    // Starts from the first point rather than a zero box, which would always take in the origin.
    bounds_ = {positions[0], positions[0]};
    for (const auto& p : positions) bounds_.Encapsulate(p);
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), glm::vec3(0.0f));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // The cross product is left at its full length, twice the triangle's area, so larger
        // triangles weigh more in the shared normals.
        const glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        const float len = glm::length(n);
        // Vertices used by no triangle, or only by flat ones, get straight up instead of a
        // division by zero.
        n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
    }
}

void Mesh::Append(const Mesh& other, const glm::mat4& transform) {
    const auto base = static_cast<uint32_t>(positions.size());
    // The inverse transpose keeps normals perpendicular under uneven scaling: a scale of (2, 1, 1)
    // multiplies them by (0.5, 1, 1). The transform's 3x3 part must be invertible.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    for (size_t i = 0; i < other.positions.size(); ++i) {
        positions.push_back(glm::vec3(transform * glm::vec4(other.positions[i], 1.0f)));
        normals.push_back(i < other.normals.size() ? glm::normalize(normalMatrix * other.normals[i]) : glm::vec3(0, 1, 0));
        uvs.push_back(i < other.uvs.size() ? other.uvs[i] : glm::vec2(0.0f));
    }
    // With 4 vertices already here, the other mesh's index 0 becomes 4.
    for (uint32_t idx : other.indices) indices.push_back(base + idx);
    RecalculateBounds();
    Apply();
}

bool Mesh::WriteFile(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const uint32_t counts[2] = {static_cast<uint32_t>(positions.size()), static_cast<uint32_t>(indices.size())};
    out.write(kMeshMagic, sizeof kMeshMagic);
    out.write(reinterpret_cast<const char*>(counts), sizeof counts);
    out.write(reinterpret_cast<const char*>(&bounds_), sizeof bounds_);
    std::vector<glm::vec3> n = normals;
    std::vector<glm::vec2> uv = uvs;
    // The file has one count for all three vertex arrays, so short ones are padded, in copies
    // because the mesh is const.
    n.resize(positions.size(), glm::vec3(0, 1, 0));
    uv.resize(positions.size(), glm::vec2(0.0f));
    WriteArray(out, positions);
    WriteArray(out, n);
    WriteArray(out, uv);
    WriteArray(out, indices);
    if (!out) {
        Log::Error("Can't write mesh {0}", path);
        return false;
    }
    return true;
}

std::shared_ptr<Mesh> Mesh::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[8] = {};
    uint32_t counts[2] = {0, 0};
    auto mesh = std::make_shared<Mesh>();
    in.read(magic, sizeof magic);
    in.read(reinterpret_cast<char*>(counts), sizeof counts);
    in.read(reinterpret_cast<char*>(&mesh->bounds_), sizeof mesh->bounds_);
    // The counts are checked before they size any array, so a damaged header can't ask for a huge
    // allocation.
    if (!in || std::memcmp(magic, kMeshMagic, sizeof magic) != 0 || counts[0] > kMaxElements || counts[1] > kMaxElements ||
        counts[1] % 3 != 0) {
        Log::Error("Can't read mesh {0}: not a mesh file", path);
        return nullptr;
    }
    ReadArray(in, mesh->positions, counts[0]);
    ReadArray(in, mesh->normals, counts[0]);
    ReadArray(in, mesh->uvs, counts[0]);
    ReadArray(in, mesh->indices, counts[1]);
    if (!in) {
        Log::Error("Can't read mesh {0}: the file is truncated", path);
        return nullptr;
    }
    // Indices are checked once here, so later code can look up vertices by them directly.
    for (uint32_t idx : mesh->indices)
        if (idx >= counts[0]) {
            Log::Error("Can't read mesh {0}: an index points past the vertices", path);
            return nullptr;
        }
    return mesh;
}

}  // namespace Engine
