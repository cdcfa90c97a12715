// The generated character drawn for real: skin colours with and without the colour mask, the face
// cut out of its atlas, and baked animation rows moving the vertices.
#include <gtest/gtest.h>

#include "characters/CharacterAnimator.h"
#include "characters/CharacterSkinController.h"
#include "engine/core/SceneLoader.h"
#include "engine/io/AssetDatabase.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Render.h"
#include "engine/render/Window.h"
#include "engine/render/Shader.h"
#include "engine/render/RenderFixture.h"

namespace Kerfuzz::Character {
namespace {

using GameWorld::Characters::CharacterAnimationType;
using GameWorld::Characters::CharacterAnimator;

class CharacterLookTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) return;
        Engine::AssetDatabase::SetRoot(KERFUZZ_ASSETS_DIR);
        Engine::SceneManager::SetAssetsRoot(KERFUZZ_ASSETS_DIR);
        Engine::RenderAssets::SetGeneratedRoot(KERFUZZ_GENERATED_DIR);
        // Flat white light, so a pixel shows exactly the colour its texel gives.
        Engine::RenderSettings::Current().ambientLight = glm::vec4(1.0f);
        look_ = Engine::Instantiate(Engine::Prefab::Load("CharacterLook"));
        ASSERT_NE(look_, nullptr);
        camera_ = &AddCamera({0, 1.1f, 4}, {0, 180, 0});  // in front, looking back at its face
        camera_->clearFlags = Engine::CameraClearFlags::SolidColor;
        camera_->backgroundColor = {0, 0, 0, 1};
        Engine::Shader::SetGlobalFloat("_GTime", 0.0f);
        Engine::Loop::RunFrame(0.02f);  // skin controllers and animators start
        body_ = look_->transform().Find("Body")->gameObject().GetComponent<CharacterSkinController>();
        face_ = look_->transform().Find("Face")->gameObject().GetComponent<CharacterSkinController>();
        ASSERT_TRUE(body_ && face_);
    }
    static Skins::CharacterSkin* Skin(const char* name) { return CharacterSkinController::SkinAsset(name); }

    Engine::GameObject* look_ = nullptr;
    Engine::Camera* camera_ = nullptr;
    CharacterSkinController* body_ = nullptr;
    CharacterSkinController* face_ = nullptr;
};

TEST_F(CharacterLookTest, TheBodyShowsItsSkinColourOrTheColourMask) {
    body_->SetSkin(*Skin("BodyRed"));
    body_->DisableColorMask();
    const glm::vec3 belly(0.0f, 0.75f, 0.46f);
    const glm::u8vec4 red = PixelAt(Frame(), *camera_, belly);
    // The red skin, a little darker towards the feet.
    const float k = static_cast<float>(red.r) / (0.9f * 255.0f);
    EXPECT_GT(k, 0.88f);
    EXPECT_TRUE(NearColor(red, glm::vec3(0.9f, 0.2f, 0.2f) * k, 4));

    body_->EnableColorMask({0.1f, 0.3f, 0.9f, 1});
    EXPECT_TRUE(NearColor(PixelAt(Frame(), *camera_, belly), {0.1f, 0.3f, 0.9f}));
}

TEST_F(CharacterLookTest, TheFaceIsCutOutOfItsAtlasTile) {
    body_->SetSkin(*Skin("BodyGreen"));
    body_->DisableColorMask();
    face_->SetSkin(*Skin("DefaultFace"));
    const Engine::Image image = Frame();
    const glm::u8vec4 eye = PixelAt(image, *camera_, {0.114f, 1.36f, 0.42f});
    const glm::u8vec4 between = PixelAt(image, *camera_, {0.0f, 1.36f, 0.43f});
    EXPECT_LT(eye.r + eye.g + eye.b, 120) << "eye";
    EXPECT_GT(between.g, 150) << "the green body shows through the clear part of the face";
    EXPECT_LT(between.r, 120);
}

TEST_F(CharacterLookTest, BakedRowsRaiseTheArmsOfTheJumpLoop) {
    body_->SetSkin(*Skin("BodyWhite"));
    body_->DisableColorMask();
    const glm::vec3 raisedArm(0.55f, 1.25f, 0.0f);
    EXPECT_TRUE(NearColor(PixelAt(Frame(), *camera_, raisedArm), {0, 0, 0})) << "idle: the arm hangs down";

    auto* animator = body_->GetComponent<CharacterAnimator>();
    int setter = 0;
    animator->SetAnimation(&setter, CharacterAnimationType::Get("JumpLoop"), 1);
    ASSERT_EQ(animator->CurrentAnimation()->animation->name(), "JumpLoopBody");
    // One whole loop later, past the cross-fade: the pose of the loop's first frame.
    Engine::Shader::SetGlobalFloat("_GTime", Engine::Time::time() + 0.6f);
    EXPECT_GT(PixelAt(Frame(), *camera_, raisedArm).r, 200) << "jump loop: the arm is up";
}

// A lit group of characters in different skins and clips, each standing in its own sunlit spot and
// throwing a shadow. With KERFUZZ_RENDER_OUTPUT=dir the frame is kept as dir/characters.png.
TEST_F(CharacterLookTest, AGroupOfCharactersIsLitAndCastsShadows) {
    Engine::Window* window = Engine::Render::MainWindow();
    window->SetSize(960, 540);
    Engine::RenderSettings::Reset();
    auto& sun = Engine::GameObject::Create("Sun").AddComponent<Engine::Light>();
    sun.transform().SetEulerAngles({50, -30, 0});
    auto ground = std::make_shared<Engine::Material>(Engine::Shader::Find("Standard"));
    ground->SetColor("_Color", {0.45f, 0.75f, 0.4f, 1});
    AddRenderer("Plane", ground, {0, 0, 0}, {3, 1, 3});
    camera_->transform().SetPosition({0, 2.4f, 7.5f});
    camera_->transform().SetEulerAngles({12, 180, 0});
    camera_->clearFlags = Engine::CameraClearFlags::Skybox;

    struct Member {
        float x;
        const char* body;
        const char* face;
        const char* clip;
        bool tinted;
    };
    const Member group[] = {{-3.2f, "BodyRed", "FaceGrin", "Run", false},
                            {-1.6f, "BodyBlue", "FaceCool", "JumpLoop", false},
                            {0.0f, "DefaultBodyColor", "DefaultFace", "Idle", false},
                            {1.6f, "BodyGalaxy", "FaceStar", "Emotion", false},
                            {3.2f, "BodyWhite", "FaceCat", "Win", true}};
    look_->transform().SetPosition({0, -100, 0});  // the fixture's own character stays out of the picture
    int setter = 0;
    for (const Member& m : group) {
        Engine::GameObject* c = Engine::Instantiate(Engine::Prefab::Load("CharacterLook"));
        c->transform().SetPosition({m.x, 0, 0});
        c->transform().SetEulerAngles({0, -m.x * 6, 0});
        Engine::Loop::RunFrame(0.02f);
        auto* body = c->transform().Find("Body")->gameObject().GetComponent<CharacterSkinController>();
        auto* face = c->transform().Find("Face")->gameObject().GetComponent<CharacterSkinController>();
        body->SetSkin(*Skin(m.body));
        face->SetSkin(*Skin(m.face));
        for (auto* a : c->GetComponentsInChildren<CharacterAnimator>()) a->SetAnimation(&setter, CharacterAnimationType::Get(m.clip), 1);
    }
    // Tinting is per material, so with one tinted bot all share the keyword; the last word wins.
    body_->DisableColorMask();
    Engine::Shader::SetGlobalFloat("_GTime", Engine::Time::time() + 0.4f);
    const Engine::Image image = Frame();
    if (const char* dir = std::getenv("KERFUZZ_RENDER_OUTPUT")) image.WritePng(std::string(dir) + "/characters.png");

    // Every body shows its skin's dominant colour at its belly.
    const glm::u8vec4 red = PixelAt(image, *camera_, {-3.2f, 0.75f, 0.4f});
    const glm::u8vec4 blue = PixelAt(image, *camera_, {-1.6f, 0.75f, 0.45f});
    EXPECT_GT(red.r, red.g + 60);
    EXPECT_GT(blue.b, blue.r + 60);
    // The sun shines towards +Z and -X: the middle character's shadow lies on the ground there.
    const glm::u8vec4 open = PixelAt(image, *camera_, {0.0f, 0.0f, 3.0f});
    const glm::u8vec4 shaded = PixelAt(image, *camera_, {-0.45f, 0.0f, 0.8f});
    EXPECT_LT(shaded.g + 20, open.g) << "shadow " << int(shaded.g) << " open " << int(open.g);
    window->SetSize(kWidth, kHeight);
}

}  // namespace
}  // namespace Kerfuzz::Character
