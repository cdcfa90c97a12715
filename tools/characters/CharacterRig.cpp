/*
 * Builds a rounded figure and its face as two meshes, ties each vertex to one joint and moves both
 * meshes into a pose on the CPU. The constructor lays down the bean, then the limbs, then the
 * separate face patch, keeping vertices, joint list and the coarser index list in step. Solve
 * turns a pose into six matrices, and Apply moves each vertex by the one its joint selects.
 * RigBakeSource calls Apply with the pose of a clip at a given time. The bean's side and the face
 * patch both take their radius from BodyRadius, so the patch follows the surface.
 */
#include "CharacterRig.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "CharacterClips.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshPrimitives.h"

namespace KerfuzzTools {

namespace {
// Bean: a bottom sphere and a slightly smaller top sphere joined by a gently tapering side.
constexpr float kBottom = 0.30f, kBottomRadius = 0.46f, kTopRadius = 0.43f, kTop = 1.80f;
constexpr float kBottomCentre = kBottom + kBottomRadius, kTopCentre = kTop - kTopRadius;
constexpr glm::vec3 kHips{0.0f, 0.40f, 0.0f};
constexpr glm::vec3 kShoulderL{0.41f, 1.10f, 0.0f}, kShoulderR{-0.41f, 1.10f, 0.0f};
constexpr glm::vec3 kHipL{0.17f, 0.42f, 0.0f}, kHipR{-0.17f, 0.42f, 0.0f};
constexpr glm::vec3 kFaceCentre{0.0f, 1.30f, 0.45f};
// The arc of 100 degrees at a radius near 0.44 is about 0.77 long against a height of 0.56, a
// ratio near 1.4. SkinAtlas.cpp stretches its drawings by that ratio, so a change here must be
// matched there.
constexpr float kFaceLow = 1.02f, kFaceHigh = 1.58f, kFaceHalfAngle = 50.0f;

// Runs from 0.14 at the bean's lowest point to 1.0 at its top. Starting at 0.14 keeps the bean
// above the shoe band, which BodyShade paints below v 0.12.
float BodyV(float y) { return 0.14f + 0.86f * (y - kBottom) / (kTop - kBottom); }

glm::mat4 Rot(const glm::vec3& euler) { return glm::mat4_cast(Engine::Euler(euler)); }

// Read right to left: the pivot goes to the origin, m acts, and the pivot goes back, so a rotation
// or scale leaves the pivot where it was.
glm::mat4 About(const glm::vec3& pivot, const glm::mat4& m) {
    return glm::translate(glm::mat4(1.0f), pivot) * m * glm::translate(glm::mat4(1.0f), -pivot);
}

// Quads between the chosen rows and columns of a grid of vertices `stride` wide from `base`, wound
// as the lathe and the face winds theirs.
void GridIndices(std::vector<uint32_t>& out, uint32_t base, int stride, const std::vector<int>& rows, const std::vector<int>& cols) {
    // With stride 21, rows 2 and 4 and columns 4 and 6 give corners 46, 48, 90 and 88. Skipped
    // vertices stay in the mesh, so both index lists can share one set of vertices.
    for (size_t j = 0; j + 1 < rows.size(); ++j)
        for (size_t i = 0; i + 1 < cols.size(); ++i) {
            const uint32_t a = base + static_cast<uint32_t>(rows[j] * stride + cols[i]);
            const uint32_t b = base + static_cast<uint32_t>(rows[j] * stride + cols[i + 1]);
            const uint32_t d = base + static_cast<uint32_t>(rows[j + 1] * stride + cols[i]);
            const uint32_t c = base + static_cast<uint32_t>(rows[j + 1] * stride + cols[i + 1]);
            out.insert(out.end(), {a, b, c, a, c, d});
        }
}

std::vector<int> Every(int step, int last) {
    std::vector<int> v;
    // The last index is added separately, so the far edge survives a step that does not divide it:
    // 2 up to 7 gives 0, 2, 4, 6, 7.
    for (int i = 0; i < last; i += step) v.push_back(i);
    v.push_back(last);
    return v;
}

void AddPart(RiggedMesh& rig, const Engine::Mesh& part, const glm::mat4& place, Joint joint, float v) {
    Engine::Mesh moved;
    moved.Append(part, place);
    for (auto& uv : moved.uvs) uv.y = v;  // limbs take one row of the skin tile: body colour or shoes
    rig.mesh.Append(moved);
    // resize fills just the new entries, so vertices of earlier parts keep their joints.
    rig.joints.resize(static_cast<size_t>(rig.mesh.vertexCount()), joint);
}

// A limb hanging from `joint` along `dir`: a capsule and a ball at its end. Limbs are thin and small on
// screen: eight sides each, so the body's outline keeps the detail (limbs were two thirds of the
// vertices at ten sides, and every vertex and triangle is paid for by every character twice a frame).
void AddLimb(RiggedMesh& rig, const glm::vec3& joint, const glm::vec3& dir, float radius, float length,
             const glm::vec3& endScale, const glm::vec3& endOffset, Joint j, float v) {
    // From afar: four sides, the capsule's poles and equators, the ball's poles and equator.
    auto capsule = Engine::MeshPrimitives::Capsule(radius, length, 8, 2);
    // The current vertex count is the index of the part's first vertex, so this must run before
    // AddPart appends it. The same holds for the ball below.
    GridIndices(rig.distantIndices, static_cast<uint32_t>(rig.mesh.vertexCount()), 9, {0, 2, 3, 5}, Every(2, 8));
    const glm::quat q = glm::rotation(glm::vec3(0, -1, 0), glm::normalize(dir));
    // dir has to be of unit length, since it also measures the distance from the joint.
    AddPart(rig, *capsule, glm::translate(glm::mat4(1.0f), joint + dir * (length * 0.5f - radius * 0.5f)) * glm::mat4_cast(q), j, v);
    auto ball = Engine::MeshPrimitives::Sphere(0.5f, 8, 4);
    GridIndices(rig.distantIndices, static_cast<uint32_t>(rig.mesh.vertexCount()), 9, {0, 2, 4}, Every(2, 8));
    AddPart(rig, *ball,
            glm::translate(glm::mat4(1.0f), joint + dir * (length - radius) + endOffset) * glm::scale(glm::mat4(1.0f), endScale),
            j, v);
}
}  // namespace

// Gives 0.46 at height 0.76, 0.445 halfway up the side and 0.43 at 1.37. The square root's
// argument is held at zero, so heights below 0.30 or above 1.80 give 0 rather than NaN.
float CharacterRig::BodyRadius(float y) {
    if (y <= kBottomCentre) {
        const float d = kBottomCentre - y;
        return std::sqrt(std::max(kBottomRadius * kBottomRadius - d * d, 0.0f));
    }
    if (y >= kTopCentre) {
        const float d = y - kTopCentre;
        return std::sqrt(std::max(kTopRadius * kTopRadius - d * d, 0.0f));
    }
    return glm::mix(kBottomRadius, kTopRadius, (y - kBottomCentre) / (kTopCentre - kBottomCentre));
}

CharacterRig::CharacterRig() {
    // Bean.
    std::vector<Engine::MeshPrimitives::ProfilePoint> profile;
    for (int i = 0; i <= 5; ++i) {
        const float phi = glm::radians(-90.0f + 18.0f * static_cast<float>(i));
        const float y = kBottomCentre + kBottomRadius * std::sin(phi);
        profile.push_back({kBottomRadius * std::cos(phi), y, {std::cos(phi), std::sin(phi)}, BodyV(y)});
    }
    const float slope = (kBottomRadius - kTopRadius) / (kTopCentre - kBottomCentre);
    for (float y : {0.97f, 1.17f}) profile.push_back({BodyRadius(y), y, glm::normalize(glm::vec2(1.0f, slope)), BodyV(y)});
    for (int i = 0; i <= 6; ++i) {
        const float phi = glm::radians(15.0f * static_cast<float>(i));
        const float y = kTopCentre + kTopRadius * std::sin(phi);
        profile.push_back({kTopRadius * std::cos(phi), y, {std::cos(phi), std::sin(phi)}, BodyV(y)});
    }
    Engine::MeshPrimitives::Lathe(body_.mesh, profile, 20);
    // The profile has 15 rows (6 below, 2 on the side, 7 above) and 21 columns. Taking alternate
    // ones leaves 8 rows and 10 sides. Base 0 is right because the bean is the first part in the
    // mesh.
    GridIndices(body_.distantIndices, 0, 21, Every(2, static_cast<int>(profile.size()) - 1), Every(2, 20));
    body_.joints.assign(static_cast<size_t>(body_.mesh.vertexCount()), Joint::Body);

    // Arms hang a little outwards; legs straight down with flattened feet pointing forward.
    const glm::vec3 outL = glm::normalize(glm::vec3(0.35f, -1.0f, 0.0f)), outR = glm::vec3(-outL.x, outL.y, 0.0f);
    AddLimb(body_, kShoulderL, outL, 0.09f, 0.42f, glm::vec3(0.23f), glm::vec3(0.0f), Joint::ArmL, 0.5f);
    AddLimb(body_, kShoulderR, outR, 0.09f, 0.42f, glm::vec3(0.23f), glm::vec3(0.0f), Joint::ArmR, 0.5f);
    AddLimb(body_, kHipL, {0, -1, 0}, 0.12f, 0.40f, {0.30f, 0.17f, 0.40f}, {0, -0.02f, 0.06f}, Joint::LegL, 0.05f);
    AddLimb(body_, kHipR, {0, -1, 0}, 0.12f, 0.40f, {0.30f, 0.17f, 0.40f}, {0, -0.02f, 0.06f}, Joint::LegR, 0.05f);
    body_.mesh.name = "Body";
    body_.mesh.RecalculateBounds();

    // Face: a patch just above the bean's front surface, texture u left to right as one looks at it.
    constexpr int kCols = 12, kRows = 8;
    for (int j = 0; j <= kRows; ++j)
        for (int i = 0; i <= kCols; ++i) {
            const float u = static_cast<float>(i) / kCols, v = static_cast<float>(j) / kRows;
            const float a = glm::radians((u - 0.5f) * 2.0f * kFaceHalfAngle);
            const float y = glm::mix(kFaceLow, kFaceHigh, v);
            // The lift of 0.008 keeps the patch clear of the body. dr is the change of radius with
            // height; where the bean narrows it is negative, and the normal tilts up.
            const float r = BodyRadius(y) + 0.008f;
            const float dr = (BodyRadius(y + 0.01f) - BodyRadius(y - 0.01f)) / 0.02f;
            const glm::vec3 radial(std::sin(a), 0.0f, std::cos(a));
            face_.mesh.positions.push_back(radial * r + glm::vec3(0, y, 0));
            face_.mesh.normals.push_back(glm::normalize(radial - glm::vec3(0, dr, 0)));
            face_.mesh.uvs.emplace_back(u, v);
        }
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kCols; ++i) {
            const auto a = static_cast<uint32_t>(j * (kCols + 1) + i);
            const uint32_t b = a + 1, d = a + kCols + 1, c = d + 1;
            face_.mesh.indices.insert(face_.mesh.indices.end(), {a, b, c, a, c, d});
        }
    GridIndices(face_.distantIndices, 0, kCols + 1, Every(2, kRows), Every(2, kCols));
    face_.joints.assign(static_cast<size_t>(face_.mesh.vertexCount()), Joint::Face);
    face_.mesh.name = "Face";
    face_.mesh.RecalculateBounds();
}

// Arms and face inherit the body matrix, so they lean and squash with it. Legs hang from the root
// alone and keep their length.
CharacterRig::JointMatrices CharacterRig::Solve(const CharacterPose& p) {
    JointMatrices j;
    const glm::mat4 root = glm::translate(glm::mat4(1.0f), p.rootOffset) * Rot(p.root);
    // Widening by the inverse square root keeps the volume: a squash of 0.64 gives 1.25 sideways,
    // and 1.25 x 1.25 x 0.64 = 1. The lower limit of 0.1 holds the widening to about 3.16.
    const float side = 1.0f / std::sqrt(std::max(p.squash, 0.1f));
    const glm::mat4 body = root * About(kHips, Rot(p.body) * glm::scale(glm::mat4(1.0f), {side, p.squash, side}));
    j.m[static_cast<int>(Joint::Body)] = body;
    j.m[static_cast<int>(Joint::ArmL)] = body * About(kShoulderL, Rot(p.armL));
    j.m[static_cast<int>(Joint::ArmR)] = body * About(kShoulderR, Rot(p.armR));
    j.m[static_cast<int>(Joint::LegL)] = root * About(kHipL, Rot(p.legL));
    j.m[static_cast<int>(Joint::LegR)] = root * About(kHipR, Rot(p.legR));
    j.m[static_cast<int>(Joint::Face)] = body * About(kFaceCentre, glm::scale(glm::mat4(1.0f), {p.faceScale.x, p.faceScale.y, 1.0f}));
    return j;
}

void CharacterRig::Apply(const RiggedMesh& rigged, const CharacterPose& pose, Engine::Mesh& out) {
    const JointMatrices j = Solve(pose);
    glm::mat3 normalM[6];
    // Squash and face scale are uneven, so normals need the inverse transpose to stay
    // perpendicular to the surface. The scales must be non-zero for the inverse to exist.
    for (int i = 0; i < 6; ++i) normalM[i] = glm::transpose(glm::inverse(glm::mat3(j.m[i])));
    out.positions.resize(rigged.mesh.positions.size());
    out.normals.resize(rigged.mesh.positions.size());
    for (size_t v = 0; v < rigged.mesh.positions.size(); ++v) {
        const int k = static_cast<int>(rigged.joints[v]);
        out.positions[v] = glm::vec3(j.m[k] * glm::vec4(rigged.mesh.positions[v], 1.0f));
        out.normals[v] = glm::normalize(normalM[k] * rigged.mesh.normals[v]);
    }
    // Posing leaves the vertex order alone, so uvs and indices carry over unchanged, and the rig's
    // distantIndices fit the result too.
    out.uvs = rigged.mesh.uvs;
    out.indices = rigged.mesh.indices;
    out.name = rigged.mesh.name;
    out.RecalculateBounds();
}

// The source holds its mesh by reference, so the rig must outlive it.
void RigBakeSource::Sample(const GameWorld::Characters::AnimationClip& clip, float time, Engine::Mesh& out) {
    CharacterRig::Apply(mesh_, PoseOf(clip.name, time), out);
}

}  // namespace KerfuzzTools
