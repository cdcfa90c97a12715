#pragma once
// The procedural character: a rounded bean with short arms and legs (one mesh) and a face patch on
// the front of the bean (another mesh). Every vertex hangs from one joint; posing moves the joints.
#include <string>
#include <vector>

#include "characters/AnimationClipTextureBaker.h"
#include "CharacterPose.h"
#include "engine/render/Mesh.h"

namespace KerfuzzTools {

enum class Joint : int { Body = 0, ArmL, ArmR, LegL, LegR, Face };

struct RiggedMesh {
    Engine::Mesh mesh;
    std::vector<Joint> joints;  ///< per vertex
    /// Triangles over a subset of the same vertices, for characters far from the camera: the
    /// baked rows (one texel per vertex) serve both.
    std::vector<uint32_t> distantIndices;
};

class CharacterRig {
public:
    CharacterRig();
    const RiggedMesh& body() const { return body_; }
    const RiggedMesh& face() const { return face_; }

    /// World matrices of the joints for a pose.
    struct JointMatrices {
        glm::mat4 m[6];
    };
    static JointMatrices Solve(const CharacterPose& pose);
    /// `rigged` moved into `pose`.
    static void Apply(const RiggedMesh& rigged, const CharacterPose& pose, Engine::Mesh& out);

    /// Radius of the bean at height y (the face patch follows it).
    static float BodyRadius(float y);

private:
    RiggedMesh body_;
    RiggedMesh face_;
};

/// Bakes one of the rig's meshes, posed by the clip table.
class RigBakeSource final : public GameWorld::Characters::IBakeSource {
public:
    RigBakeSource(const RiggedMesh& mesh) : mesh_(mesh) {}
    int VertexCount() const override { return mesh_.mesh.vertexCount(); }
    void Sample(const GameWorld::Characters::AnimationClip& clip, float time, Engine::Mesh& out) override;

private:
    const RiggedMesh& mesh_;
};

}  // namespace KerfuzzTools
