/*
 * Bakes animation clips into two float textures, one for positions and one for normals, with a
 * column per vertex and a row per frame. Reset chooses the clips and must run before Bake. Bake
 * lays out the rows from the clip lengths, samples each frame from the source into its row, and
 * describes each clip by the slice of texture height it fills. It also leaves a mesh in bakedMesh,
 * posed at the start of the first clip.
 */
#include "characters/AnimationClipTextureBaker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace GameWorld::Characters {

void AnimationClipTextureBaker::Reset(const std::vector<AnimationClip>& animationComponentClips,
                                      const std::vector<AnimationClip>& controllerClips) {
    assetsPath = "Content\\GameWorld\\Characters";
    // The two lists are never merged: the controller's clips are used only when the component has
    // none.
    clips = !animationComponentClips.empty() ? animationComponentClips : controllerClips;
}

int AnimationClipTextureBaker::FrameCount(float length) {
    // length / 0.05 in floats gives 19.99... for a 1 s clip, so count in twentieths with a little slack.
    // Every clip keeps at least one frame, so a clip shorter than a frame still plays its pose.
    return std::max(1, static_cast<int>(std::floor(static_cast<double>(length) * 20.0 + 1e-4)));
}

// Gives the smallest power of two not below n: 5 gives 8, 8 stays 8, and 1 or less gives 1.
int AnimationClipTextureBaker::NextPowerOfTwo(int n) {
    int p = 1;
    while (p < n) p <<= 1;
    return p;
}

// Each clip takes its frames plus two padding rows, one on each side. Clips of 1 s and 0.5 s have
// 20 and 10 frames, so they start at rows 0 and 22, use 34 rows, and need a height of 64.
AnimationClipTextureBaker::Layout AnimationClipTextureBaker::ComputeLayout(int vertexCount, const std::vector<float>& clipLengths) {
    Layout layout;
    layout.width = NextPowerOfTwo(std::max(vertexCount, 1));
    int row = 0;
    for (float length : clipLengths) {
        const int f = FrameCount(length);
        layout.clips.push_back({row, f});
        row += f + 2;
    }
    layout.rowsUsed = row;
    layout.height = NextPowerOfTwo(std::max(row, 1));
    return layout;
}

AnimationClipTextureBaker::Result AnimationClipTextureBaker::Bake(IBakeSource& source, const std::string& nameSuffix) {
    Result result;
    std::vector<float> lengths;
    for (const auto& c : clips) lengths.push_back(c.length);
    const int vertices = source.VertexCount();
    const Layout layout = ComputeLayout(vertices, lengths);
    result.positions = std::make_shared<Engine::Texture>(layout.width, layout.height, Engine::TextureFormat::RGBAFloat);
    result.normals = std::make_shared<Engine::Texture>(layout.width, layout.height, Engine::TextureFormat::RGBAFloat);
    for (auto* t : {result.positions.get(), result.normals.get()}) {
        // Neighbouring columns belong to different vertices, so filtering between texels would mix
        // unrelated points.
        t->SetFilterMode(Engine::FilterMode::Point);
        t->SetWrapMode(Engine::TextureWrapMode::Clamp);
    }
    const size_t rowFloats = static_cast<size_t>(layout.width) * 4;
    auto rowOf = [&](std::vector<float>& data, int row) { return data.data() + static_cast<size_t>(row) * rowFloats; };

    Engine::Bounds bounds;
    bool anyBounds = false;
    Engine::Mesh posed;
    for (size_t c = 0; c < clips.size(); ++c) {
        const AnimationClip& clip = clips[c];
        const int h = layout.clips[c].firstRow;
        const int f = layout.clips[c].frames;
        for (int k = 0; k < f; ++k) {
            // The clip's end is not sampled: 20 frames over 1 s fall at 0, 0.05 and so on up to
            // 0.95.
            source.Sample(clip, clip.length / static_cast<float>(f) * static_cast<float>(k), posed);
            // The copy below reads `vertices` entries from the pose, so a different count gives up
            // the whole bake with an empty result. bakedMesh has not been touched at that point.
            if (posed.vertexCount() != vertices) {
                Engine::Log::Error("Baking {0}: frame {1} has {2} vertices, not {3}", clip.name, k, posed.vertexCount(), vertices);
                return {};
            }
            // The extra 1 skips the clip's leading padding row.
            float* p = rowOf(result.positions->floats(), h + 1 + k);
            float* n = rowOf(result.normals->floats(), h + 1 + k);
            for (int v = 0; v < vertices; ++v) {
                const glm::vec3 pos = posed.positions[static_cast<size_t>(v)];
                const glm::vec3 nrm = posed.normals[static_cast<size_t>(v)];
                std::memcpy(p + v * 4, &pos, sizeof pos);
                p[v * 4 + 3] = 1.0f;
                std::memcpy(n + v * 4, &nrm, sizeof nrm);
                n[v * 4 + 3] = 0.0f;
                // The first point starts the box, so the origin isn't included by accident. The
                // box then grows over every frame of every clip.
                if (!anyBounds) bounds = {pos, pos};
                anyBounds = true;
                bounds.Encapsulate(pos);
            }
        }
        for (auto* t : {result.positions.get(), result.normals.get()}) {
            // The padding wraps around: the row before the clip repeats its last frame and the row
            // after it repeats the first. With 20 frames from row 0, row 0 copies row 20 and row
            // 21 copies row 1. This has to follow the frame loop, which fills the rows being
            // copied.
            std::memcpy(rowOf(t->floats(), h), rowOf(t->floats(), h + f), rowFloats * sizeof(float));
            std::memcpy(rowOf(t->floats(), h + f + 1), rowOf(t->floats(), h + 1), rowFloats * sizeof(float));
        }
        auto anim = std::make_unique<CharacterAnimation>();
        anim->SetName(clip.name + nameSuffix);
        anim->type = CharacterAnimationType::Get(clip.type);
        anim->clip = clip.name;
        const auto height = static_cast<float>(layout.height);
        // The slice leaves the padding out. For 10 frames with firstRow 22 and height 64 it runs
        // from 23/64 to 33/64.
        anim->slice = {static_cast<float>(h + 1) / height, static_cast<float>(h + f + 1) / height, clip.length, clip.loop};
        result.animations.push_back(std::move(anim));
    }
    for (auto* t : {result.positions.get(), result.normals.get()}) t->Apply();

    bakedMesh = std::make_shared<Engine::Mesh>();
    if (!clips.empty()) source.Sample(clips.front(), 0.0f, *bakedMesh);
    // The mesh holds a single pose, but its bounds cover all baked frames, since the textures move
    // the vertices beyond that pose.
    bakedMesh->SetBounds(bounds);
    bakedMesh->Apply();
    return result;
}

}  // namespace GameWorld::Characters
