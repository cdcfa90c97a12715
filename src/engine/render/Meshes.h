#pragma once
// Meshes by name: the primitives ("Cube", "Sphere", "Capsule", "Cylinder", "HexPrism", "Plane")
// or a mesh file written by the tools ("characters/Body" reads characters/Body.kzmesh).
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Mesh.h"

namespace Engine {

class Meshes {
public:
    /// Null (and an error logged once) when no primitive or file has that name.
    static std::shared_ptr<Mesh> Get(std::string_view name);
    static void Add(std::string name, std::shared_ptr<Mesh> mesh);
    static void Clear();
};

}  // namespace Engine
