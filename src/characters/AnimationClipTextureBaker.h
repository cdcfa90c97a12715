#pragma once
// Bakes animation clips into a float texture of vertex positions for the character shader.
// Each clip of f = floor(length / 0.05) frames (20 per second) takes f + 2 rows: a copy of its last
// frame, its frames, then a copy of its first frame, so interpolation wraps cleanly. Texture width is
// the next power of two of the vertex count, height that of the total row count; one texel per vertex
// holds (x, y, z, 1). A second texture with the same layout holds the normals (x, y, z, 0).
#include <memory>
#include <string>
#include <vector>

#include "characters/CharacterAnimation.h"

namespace Engine {
class Mesh;
class Texture;
}  // namespace Engine

namespace GameWorld::Characters {

/// A clip to bake: its name, length in seconds, whether it loops and the animation type it plays as.
struct AnimationClip {
    std::string name;
    float length = 0;
    bool loop = false;
    std::string type;
};

/// The meshes under the baked object: posed at a clip's time and combined with their transforms.
class IBakeSource {
public:
    virtual ~IBakeSource() = default;
    virtual int VertexCount() const = 0;
    /// Fills `out` (positions, normals, uvs, indices) with the combined mesh at `time` seconds of `clip`.
    virtual void Sample(const AnimationClip& clip, float time, Engine::Mesh& out) = 0;
};

class AnimationClipTextureBaker {
public:
    static constexpr float kFrameTime = 0.05f;

    std::string assetsPath = "Content\\GameWorld\\Characters";
    /// Name of the shader that plays the baked rows.
    std::string playShader = "CharacterBaked";
    std::vector<AnimationClip> clips;
    /// The combined mesh at the first clip's time 0 (the mesh the shader deforms).
    std::shared_ptr<Engine::Mesh> bakedMesh;

    /// Defaults again: the clips of the object's animation component, or else those of its controller.
    void Reset(const std::vector<AnimationClip>& animationComponentClips, const std::vector<AnimationClip>& controllerClips);

    struct ClipRows {
        int firstRow = 0;  ///< the block's first row (the copy of the last frame)
        int frames = 0;
    };
    struct Layout {
        int width = 0;
        int height = 0;
        int rowsUsed = 0;
        std::vector<ClipRows> clips;
    };
    static int FrameCount(float length);
    static int NextPowerOfTwo(int n);
    static Layout ComputeLayout(int vertexCount, const std::vector<float>& clipLengths);

    struct Result {
        std::shared_ptr<Engine::Texture> positions;
        std::shared_ptr<Engine::Texture> normals;
        /// One per clip, named after it plus `nameSuffix`, in clip order.
        std::vector<std::unique_ptr<CharacterAnimation>> animations;
    };
    /// Samples every clip of `clips` from `source`; sets bakedMesh (its bounds cover every frame).
    Result Bake(IBakeSource& source, const std::string& nameSuffix = "");
};

}  // namespace GameWorld::Characters
