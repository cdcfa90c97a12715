// The baked vertex texture's row layout and contents.
#include <gtest/gtest.h>

#include "characters/AnimationClipTextureBaker.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace GameWorld::Characters {
namespace {

// Two vertices whose x is the sampled time and y the clip's length, so every texel tells where it came from.
class TimeSource final : public IBakeSource {
public:
    int VertexCount() const override { return 2; }
    void Sample(const AnimationClip& clip, float time, Engine::Mesh& out) override {
        out.positions = {{time, clip.length, 0}, {time, clip.length, 1}};
        out.normals = {{0, 1, 0}, {0, 0, 1}};
        out.uvs = {{0, 0}, {1, 1}};
        out.indices = {};
    }
};

TEST(AnimationClipTextureBakerTest, EachClipTakesItsFramesPlusTwoRowsAndSizesArePowersOfTwo) {
    struct Case {
        int vertices;
        std::vector<float> lengths;
        std::vector<int> frames;
        int rows, width, height;
    };
    const std::vector<Case> cases = {
        {975, {1.0f}, {20}, 22, 1024, 32},
        {1024, {1.0f, 1.0f, 1.0f}, {20, 20, 20}, 66, 1024, 128},
        {1025, {0.25f, 0.8f, 2.0f}, {5, 16, 40}, 67, 2048, 128},
        {3, {0.06f, 0.01f}, {1, 1}, 6, 4, 8},  // never less than one frame
    };
    for (const Case& c : cases) {
        const auto layout = AnimationClipTextureBaker::ComputeLayout(c.vertices, c.lengths);
        EXPECT_EQ(layout.rowsUsed, c.rows);
        EXPECT_EQ(layout.width, c.width);
        EXPECT_EQ(layout.height, c.height);
        int row = 0;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_EQ(layout.clips[i].frames, c.frames[i]) << "clip " << i << " of " << c.lengths[i] << " s";
            EXPECT_EQ(layout.clips[i].firstRow, row);
            row += c.frames[i] + 2;
        }
    }
}

TEST(AnimationClipTextureBakerTest, RowsHoldTheLastFrameTheFramesAndTheFirstFrameAgain) {
    AnimationClipTextureBaker baker;
    baker.clips = {{"Idle", 1.0f, true, "Idle"}, {"Hop", 0.5f, false, "Jump"}, {"Run", 1.0f, true, "Run"}};
    TimeSource source;
    auto result = baker.Bake(source, "Body");
    ASSERT_TRUE(result.positions);
    const Engine::Texture& tex = *result.positions;
    EXPECT_EQ(tex.width(), 2);
    EXPECT_EQ(tex.height(), 64);  // 22 + 12 + 22 rows

    // "Run" starts at row 34: its last frame, frames 0..19 at 0.05 s steps, then frame 0 again.
    EXPECT_FLOAT_EQ(tex.GetPixel(1, 34).x, 0.95f);
    for (int k = 0; k < 20; ++k) EXPECT_FLOAT_EQ(tex.GetPixel(0, 35 + k).x, 0.05f * static_cast<float>(k)) << k;
    EXPECT_FLOAT_EQ(tex.GetPixel(0, 55).x, 0.0f);
    EXPECT_EQ(tex.GetPixel(1, 40), glm::vec4(0.25f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(result.normals->GetPixel(1, 40), glm::vec4(0, 0, 1, 0));
    // "Hop" (rows 22..33) holds its own length, so no row of one clip leaks into another.
    for (int row = 22; row < 34; ++row) EXPECT_FLOAT_EQ(tex.GetPixel(0, row).y, 0.5f) << row;

    ASSERT_EQ(result.animations.size(), 3u);
    const CharacterAnimation& hop = *result.animations[1];
    EXPECT_EQ(hop.name(), "HopBody");
    EXPECT_EQ(hop.type, CharacterAnimationType::Get("Jump"));
    EXPECT_EQ(hop.clip, "Hop");
    EXPECT_FLOAT_EQ(hop.slice.startFrame, 23.0f / 64.0f);
    EXPECT_FLOAT_EQ(hop.slice.endFrame, 33.0f / 64.0f);
    EXPECT_FLOAT_EQ(hop.slice.duration, 0.5f);
    EXPECT_FALSE(hop.slice.loop);
    EXPECT_TRUE(result.animations[2]->slice.loop);

    // The mesh to deform is the first clip at time 0, bounded by every baked pose.
    ASSERT_TRUE(baker.bakedMesh);
    EXPECT_EQ(baker.bakedMesh->positions[1], glm::vec3(0, 1, 1));
    EXPECT_FLOAT_EQ(baker.bakedMesh->bounds().max.x, 0.95f);
    EXPECT_FLOAT_EQ(baker.bakedMesh->bounds().min.y, 0.5f);
}

TEST(AnimationClipTextureBakerTest, ResetTakesTheComponentsClipsElseTheControllers) {
    AnimationClipTextureBaker baker;
    baker.assetsPath = "elsewhere";
    baker.Reset({}, {{"FromController", 1, true, "Idle"}});
    EXPECT_EQ(baker.assetsPath, "Content\\GameWorld\\Characters");
    ASSERT_EQ(baker.clips.size(), 1u);
    EXPECT_EQ(baker.clips[0].name, "FromController");
    baker.Reset({{"FromComponent", 1, true, "Idle"}}, {{"FromController", 1, true, "Idle"}});
    EXPECT_EQ(baker.clips[0].name, "FromComponent");
}

}  // namespace
}  // namespace GameWorld::Characters
