/*
 * Builds simple solids centred on the origin, with normals, texture coordinates and
 * counter-clockwise outer faces. Round shapes describe a profile from bottom to top and let Lathe
 * sweep it around the Y axis; flat faces come from AddQuad and AddCap or are built in place. These
 * helpers append to the mesh and offset their indices by the vertices already there, so parts can
 * be added one after another. Finish then sets the name and bounds.
 */
#include "engine/render/MeshPrimitives.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

namespace Engine {

namespace {
// Angle theta runs from +X towards -Z so that rings listed bottom to top wind counter-clockwise outside.
glm::vec3 Around(float radius, float height, float theta) {
    // A quarter turn gives (0, height, -radius).
    return {radius * std::cos(theta), height, -radius * std::sin(theta)};
}

// u and v reach from the centre c to the middle of two edges, and the face looks along cross(u,
// v). They must be non-zero and not parallel, or the normal can't be normalized.
void AddQuad(Mesh& m, const glm::vec3& c, const glm::vec3& u, const glm::vec3& v) {
    const auto base = static_cast<uint32_t>(m.positions.size());
    const glm::vec3 n = glm::normalize(glm::cross(u, v));
    const glm::vec3 corners[4] = {c - u - v, c + u - v, c + u + v, c - u + v};
    const glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        m.positions.push_back(corners[i]);
        m.normals.push_back(n);
        m.uvs.push_back(uv[i]);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

// A flat cap of `sides` corners at `height`; `up` picks the winding that faces +Y or -Y.
void AddCap(Mesh& m, float radius, float height, int sides, bool up, float angleOffset = 0.0f) {
    const auto centre = static_cast<uint32_t>(m.positions.size());
    const glm::vec3 n(0, up ? 1 : -1, 0);
    m.positions.emplace_back(0, height, 0);
    m.normals.push_back(n);
    m.uvs.emplace_back(0.5f, 0.5f);
    // The rim's first corner is repeated at the end, so the triangles need no wrap-around. Six
    // sides give 1 + 7 vertices and 6 triangles.
    for (int s = 0; s <= sides; ++s) {
        const float theta = angleOffset + glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(sides);
        m.positions.push_back(Around(radius, height, theta));
        m.normals.push_back(n);
        m.uvs.emplace_back(0.5f + 0.5f * std::cos(theta), 0.5f + 0.5f * std::sin(theta));
    }
    for (int s = 0; s < sides; ++s) {
        const uint32_t a = centre + 1 + static_cast<uint32_t>(s), b = a + 1;
        // Angles grow counter-clockwise seen from above, so centre, a, b faces up and swapping a
        // and b faces down.
        m.indices.insert(m.indices.end(), {centre, up ? a : b, up ? b : a});
    }
}

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m, const char* name) {
    m->name = name;
    m->RecalculateBounds();
    return m;
}
}  // namespace

// Lays out one row of vertices per profile point and joins neighbouring rows with two triangles
// per cell. The profile must run bottom to top for the faces to look outwards; fewer than two
// points give no triangles. segments must be at least 1.
void MeshPrimitives::Lathe(Mesh& mesh, const std::vector<ProfilePoint>& profile, int segments) {
    const auto base = static_cast<uint32_t>(mesh.positions.size());
    const int rings = static_cast<int>(profile.size());
    for (int j = 0; j < rings; ++j) {
        const ProfilePoint& p = profile[static_cast<size_t>(j)];
        // The seam has two columns at the same place, one with u = 0 and one with u = 1, so the
        // texture doesn't run backwards across the last segment.
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float theta = glm::two_pi<float>() * u;
            mesh.positions.push_back(Around(p.radius, p.height, theta));
            // The profile normal is two-dimensional, x away from the axis and y up, and is turned
            // to the same angle as its point.
            mesh.normals.push_back(glm::normalize(Around(p.normal.x, p.normal.y, theta)));
            mesh.uvs.emplace_back(u, p.v);
        }
    }
    const auto stride = static_cast<uint32_t>(segments + 1);
    for (int j = 0; j + 1 < rings; ++j)
        for (int s = 0; s < segments; ++s) {
            // With 8 segments the stride is 9, so in an empty mesh cell j = 1, s = 2 has a = 11, b
            // = 12, d = 20 and c = 21.
            const uint32_t a = base + static_cast<uint32_t>(j) * stride + static_cast<uint32_t>(s);
            const uint32_t b = a + 1, d = a + stride, c = d + 1;
            mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
        }
}

std::shared_ptr<Mesh> MeshPrimitives::Box(const glm::vec3& size) {
    auto m = std::make_shared<Mesh>();
    const glm::vec3 h = size * 0.5f;
    // For each side u and v are chosen so that their cross product points outwards; here (0, 0,
    // -h.z) x (0, h.y, 0) gives +X.
    AddQuad(*m, {h.x, 0, 0}, {0, 0, -h.z}, {0, h.y, 0});   // +X
    AddQuad(*m, {-h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0});   // -X
    AddQuad(*m, {0, h.y, 0}, {h.x, 0, 0}, {0, 0, -h.z});   // +Y
    AddQuad(*m, {0, -h.y, 0}, {h.x, 0, 0}, {0, 0, h.z});   // -Y
    AddQuad(*m, {0, 0, h.z}, {h.x, 0, 0}, {0, h.y, 0});    // +Z
    AddQuad(*m, {0, 0, -h.z}, {-h.x, 0, 0}, {0, h.y, 0});  // -Z
    return Finish(m, "Box");
}

std::shared_ptr<Mesh> MeshPrimitives::Sphere(float radius, int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    std::vector<ProfilePoint> profile;
    for (int j = 0; j <= rings; ++j) {
        const float v = static_cast<float>(j) / static_cast<float>(rings);
        // phi is the latitude from -90 to 90 degrees; 4 rings give -90, -45, 0, 45 and 90. At the
        // poles the radius shrinks to about zero, so one triangle of each cell there collapses and
        // covers nothing.
        const float phi = glm::pi<float>() * (v - 0.5f);
        profile.push_back({radius * std::cos(phi), radius * std::sin(phi), {std::cos(phi), std::sin(phi)}, v});
    }
    Lathe(*m, profile, segments);
    return Finish(m, "Sphere");
}

std::shared_ptr<Mesh> MeshPrimitives::Capsule(float radius, float height, int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    // The height includes both caps, and half is half the straight part: radius 0.5 and height 2
    // give 0.5. A height below twice the radius gives 0, which leaves a sphere.
    const float half = std::max(height * 0.5f - radius, 0.0f);
    std::vector<ProfilePoint> profile;
    for (int j = 0; j <= rings; ++j) {  // bottom cap, pole to equator
        const float phi = glm::half_pi<float>() * (static_cast<float>(j) / static_cast<float>(rings) - 1.0f);
        const float y = -half + radius * std::sin(phi);
        profile.push_back({radius * std::cos(phi), y, {std::cos(phi), std::sin(phi)}, 0.0f});
    }
    // The equator appears in both caps, at -half and +half, and the cells Lathe builds between
    // those two rows form the straight wall.
    for (int j = 0; j <= rings; ++j) {  // top cap, equator to pole
        const float phi = glm::half_pi<float>() * static_cast<float>(j) / static_cast<float>(rings);
        const float y = half + radius * std::sin(phi);
        profile.push_back({radius * std::cos(phi), y, {std::cos(phi), std::sin(phi)}, 0.0f});
    }
    const float total = height > 0 ? std::max(height, 2 * radius) : 1.0f;
    // v follows the height, so the texture isn't squeezed into the caps. With radius 0.5 and
    // height 2, the lower equator at y = -0.5 gets (-0.5 + 1) / 2 = 0.25.
    for (auto& p : profile) p.v = (p.height + total * 0.5f) / total;
    Lathe(*m, profile, segments);
    return Finish(m, "Capsule");
}

std::shared_ptr<Mesh> MeshPrimitives::Cylinder(float radius, float height, int segments) {
    auto m = std::make_shared<Mesh>();
    const float h = height * 0.5f;
    // The wall's normals are horizontal and the caps bring their own rim vertices, which keeps the
    // edges sharp.
    Lathe(*m, {{radius, -h, {1, 0}, 0.0f}, {radius, h, {1, 0}, 1.0f}}, segments);
    AddCap(*m, radius, h, segments, true);
    AddCap(*m, radius, -h, segments, false);
    return Finish(m, "Cylinder");
}

std::shared_ptr<Mesh> MeshPrimitives::HexPrism(float radius, float height) {
    auto m = std::make_shared<Mesh>();
    const float h = height * 0.5f;
    // Each side has its own four vertices, so its normal is flat instead of blended around the
    // corner. The radius reaches the corners; with radius 1 the sides lie cos(30°) = 0.87 from the
    // axis.
    for (int k = 0; k < 6; ++k) {
        const float a0 = glm::radians(60.0f * static_cast<float>(k));
        const float a1 = glm::radians(60.0f * static_cast<float>(k + 1));
        // The normal points halfway between the two corners: 30 degrees for the side from 0 to 60.
        const glm::vec3 n = Around(1.0f, 0.0f, (a0 + a1) * 0.5f);
        const auto base = static_cast<uint32_t>(m->positions.size());
        const glm::vec3 corners[4] = {Around(radius, -h, a0), Around(radius, -h, a1), Around(radius, h, a1),
                                      Around(radius, h, a0)};
        const glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            m->positions.push_back(corners[i]);
            m->normals.push_back(n);
            m->uvs.push_back(uv[i]);
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m->indices.push_back(base + i);
    }
    // Six cap sides also step by 60 degrees from 0, so the rims meet the walls' corners.
    AddCap(*m, radius, h, 6, true);
    AddCap(*m, radius, -h, 6, false);
    return Finish(m, "HexPrism");
}

std::shared_ptr<Mesh> MeshPrimitives::Plane(float size, int subdivisions) {
    auto m = std::make_shared<Mesh>();
    // Values below 1 count as one cell, which also avoids dividing by zero. Two subdivisions give
    // 9 vertices and 8 triangles.
    const int n = std::max(subdivisions, 1);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(n), v = static_cast<float>(j) / static_cast<float>(n);
            m->positions.emplace_back((u - 0.5f) * size, 0.0f, (v - 0.5f) * size);
            m->normals.emplace_back(0, 1, 0);
            m->uvs.emplace_back(u, v);
        }
    const auto stride = static_cast<uint32_t>(n + 1);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const uint32_t a = static_cast<uint32_t>(j) * stride + static_cast<uint32_t>(i);
            const uint32_t b = a + 1, d = a + stride, c = d + 1;
            // Rows advance towards +Z here, not upwards as in Lathe, so d comes before c to make
            // the faces look up.
            m->indices.insert(m->indices.end(), {a, d, c, a, c, b});
        }
    return Finish(m, "Plane");
}

}  // namespace Engine
