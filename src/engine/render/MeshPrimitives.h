#pragma once
// Procedural meshes, centred on the origin with Y up:
//   Box        1 x 1 x 1
//   Sphere     diameter 1
//   Capsule    radius 0.5, height 2 (along Y)
//   Cylinder   radius 0.5, height 2 (along Y), capped
//   HexPrism   corner radius 0.5 (a corner on +X), height 1, flat shaded
//   Plane      10 x 10 in XZ facing +Y
#include <memory>

#include "engine/render/Mesh.h"

namespace Engine {

class MeshPrimitives {
public:
    static std::shared_ptr<Mesh> Box(const glm::vec3& size = glm::vec3(1.0f));
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int rings = 8);
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
    static std::shared_ptr<Mesh> HexPrism(float radius = 0.5f, float height = 1.0f);
    static std::shared_ptr<Mesh> Plane(float size = 10.0f, int subdivisions = 10);

    /// A surface of revolution about Y: `profile` points (radius, height) with their normals in the
    /// (radial, up) plane, from bottom to top. Shared by the round primitives and the tools.
    struct ProfilePoint {
        float radius;
        float height;
        glm::vec2 normal;  ///< (radial, up)
        float v;           ///< texture coordinate along the profile
    };
    static void Lathe(Mesh& mesh, const std::vector<ProfilePoint>& profile, int segments);
};

}  // namespace Engine
