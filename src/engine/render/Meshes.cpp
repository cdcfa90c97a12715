/*
 * Hands out shared meshes by name from one process-wide cache. A name not yet cached is tried as a
 * primitive first and then as a .kzmesh file, so a file named like a primitive is never read.
 * Callers asking for the same name get the same object, which lets the renderer batch them by mesh
 * address.
 */
#include "engine/render/Meshes.h"

#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/RenderAssets.h"

namespace Engine {

namespace {
std::unordered_map<std::string, std::shared_ptr<Mesh>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<Mesh>> c;
    return c;
}

// Beyond twenty of its radii a round primitive spans under about sixty pixels of a 720-pixel view:
// half the segments keep its outline within a pixel there.
constexpr float kDistantRadii = 20.0f;

std::shared_ptr<Mesh> WithDistant(std::shared_ptr<Mesh> mesh, std::shared_ptr<Mesh> distant) {
    mesh->distant = std::move(distant);
    mesh->distantRadii = kDistantRadii;
    return mesh;
}

std::shared_ptr<Mesh> Primitive(std::string_view name) {
    // The two names are cached under separate keys, so "Cube" and "Box" give two mesh objects that
    // don't batch together.
    if (name == "Cube" || name == "Box") return MeshPrimitives::Box();
    if (name == "Sphere") return WithDistant(MeshPrimitives::Sphere(), MeshPrimitives::Sphere(0.5f, 12, 8));
    if (name == "Capsule") return WithDistant(MeshPrimitives::Capsule(), MeshPrimitives::Capsule(0.5f, 2.0f, 12, 4));
    if (name == "Cylinder") return WithDistant(MeshPrimitives::Cylinder(), MeshPrimitives::Cylinder(0.5f, 2.0f, 12));
    if (name == "HexPrism") return MeshPrimitives::HexPrism();
    if (name == "Plane") return MeshPrimitives::Plane();
    return nullptr;
}
}  // namespace

std::shared_ptr<Mesh> Meshes::Get(std::string_view name) {
    auto& cache = Cache();
    const std::string key(name);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::shared_ptr<Mesh> mesh = Primitive(name);
    if (!mesh && RenderAssets::IsSafeName(name)) {
        const std::string path = RenderAssets::Resolve(key + ".kzmesh");
        if (path.empty())
            Log::Error("Mesh '{0}' not found", name);
        else
            mesh = Mesh::ReadFile(path);
        if (mesh) mesh->name = key;
    } else if (!mesh) {
        Log::Error("'{0}' is not a valid mesh name", name);
    }
    // Failures are stored too: a null entry makes later calls return at once, with no new file
    // search or log line, until Add or Clear changes it.
    cache[key] = mesh;
    return mesh;
}

// The mesh must not be null. An existing entry is replaced, but holders of the old mesh keep it.
void Meshes::Add(std::string name, std::shared_ptr<Mesh> mesh) {
    mesh->name = name;
    Cache()[std::move(name)] = std::move(mesh);
}

void Meshes::Clear() { Cache().clear(); }

}  // namespace Engine
