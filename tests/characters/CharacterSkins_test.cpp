// Skin controllers, the player's equipped skins, random materials and the shaders' clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "characters/AtlasPacker.h"
#include "characters/CharacterAnimator.h"
#include "characters/CharacterPlayerSkinsController.h"
#include "characters/CharacterSkinController.h"
#include "characters/RandomizeSkinHamsto.h"
#include "core/EventManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/io/PreferencesStore.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/routines/Routines.h"
#include "engine/core/Runtime.h"
#include "presentation/ShadersManager.h"
#include "progression/PlayerManager.h"
#include "progression/PlayerSaveData.h"
#include "progression/SaveManager.h"
#include "progression/SkinsConfig.h"
#include "progression/SkinsManager.h"

namespace Kerfuzz::Character {
namespace {

using Engine::LogLevel;
using GameWorld::Characters::CharacterAnimation;
using GameWorld::Characters::CharacterAnimationType;
using GameWorld::Characters::CharacterAnimator;

// Checks how an atlas rectangle travels from a shared skin asset into one renderer's property
// block, and how tints, clip lists, random materials and a global shader clock behave around it.
// Tests build objects with Part over one shared material, change flags or fields, run a frame so
// the start logic happens, and read the result back with UV. PlayerSkinsTest reuses all of this
// and adds a container with the player services, an emotion clip registry and two animators. The
// skin assets outlive a test, so SetUp has to clear their rectangles before a controller starts.
class SkinsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        Engine::Random::InitState(7);
        material_ = std::make_shared<Engine::Material>(Engine::Shader::Find("Standard"));
        atlas_.atlasSize = 4;
        // Each rectangle is offset x, y and then width, height, as fractions of the atlas. Entry i
        // belongs to skin i, so the order here must match the names below.
        atlas_.rects = {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 0.5f}};
        atlas_.atlas = &atlasTexture_;
        for (const char* n : {"TestSkinA", "TestSkinB", "TestSkinC"}) {
            auto* s = CharacterSkinController::SkinAsset(n);
            s->skinRect = glm::vec4(0.0f);  // shared between tests: back to "not yet filled"
            skins_.push_back(s);
        }
    }
    // Runs while the material, atlas and texture members still exist, because the fixture's
    // members are destroyed only after TearDown. Objects holding plain pointers to them are dealt
    // with first.
    void TearDown() override { Reset(); }
    static void Reset() {
        Engine::ResetRuntime();
    }

    /// An object with a renderer over the shared material and a skin controller (woken, not started).
    CharacterSkinController& Part(const char* name, Engine::GameObject* parent = nullptr, bool wireRenderer = true) {
        auto& go = Engine::GameObject::Create(name);
        if (parent) go.transform().SetParent(&parent->transform());
        auto& r = go.AddComponent<Engine::MeshRenderer>();
        r.SetMesh(Engine::MeshPrimitives::Box());
        // All parts share this one material. Anything set on the material shows on every part,
        // while property block values stay with one renderer.
        r.SetSharedMaterial(material_);
        auto& c = go.AddComponent<CharacterSkinController>();
        if (wireRenderer) c.meshRenderer = &r;  // else the controller finds it when it wakes
        // These fields are set before the controller starts in the next frame, so a caller can
        // still change flags such as setRandom between Part and RunFrame.
        c.skinAtlas = &atlas_;
        c.skins = skins_;
        return c;
    }
    // Reads the renderer's property block, not the material. A renderer whose block lacks the
    // value gives a zero vector, which the tests use to show that a part was left alone.
    static glm::vec4 UV(const CharacterSkinController& c) {
        Engine::MaterialPropertyBlock b;
        c.meshRenderer->GetPropertyBlock(b);
        return b.GetVector(c.shaderUVParameterName);
    }

    std::shared_ptr<Engine::Material> material_;
    Engine::Texture atlasTexture_{4, 4, Engine::TextureFormat::RGBA8};
    AtlasPacker atlas_;
    // Plain pointers to assets looked up by name; the fixture doesn't own them.
    std::vector<Skins::CharacterSkin*> skins_;
};

TEST_F(SkinsTest, TheFirstControllerFillsTheSharedSkinsThenEachPicksARandomSkinAndTint) {
    CharacterSkinController& first = Part("Bot1");
    Engine::Loop::RunFrame(0.02f);
    EXPECT_EQ(skins_[1]->skinRect, atlas_.rects[1]);
    EXPECT_EQ(material_->GetTexture(Engine::Shader::PropertyToID("_MainTex")), &atlasTexture_);
    const glm::vec4 uv = UV(first);
    // The rectangle stores offset then size, but the shader vector wants scale then offset. So
    // (0.5, 0, 0.5, 0.5) must arrive as (0.5, 0.5, 0.5, 0). The pick is random, so a match with
    // any of the three rectangles passes.
    EXPECT_TRUE(std::any_of(atlas_.rects.begin(), atlas_.rects.end(),
                            [&](const glm::vec4& r) { return uv == glm::vec4(r.z, r.w, r.x, r.y); }));
    EXPECT_TRUE(material_->IsKeywordEnabled("USE_COLOR_MASK"));
    Engine::MaterialPropertyBlock b;
    first.meshRenderer->GetPropertyBlock(b);
    // The tint itself is random; only its full opacity is fixed, so only alpha is compared.
    EXPECT_FLOAT_EQ(b.GetColor(Engine::Shader::PropertyToID("_MaskColor")).a, 1.0f);

    // Once filled, the shared skins are left alone by later controllers.
    skins_[0]->skinRect = {0.25f, 0.25f, 0.25f, 0.25f};
    // The atlas entry now differs from the asset, so a second fill would show up as 0.9 instead of
    // 0.25.
    atlas_.rects[0] = {0.9f, 0.9f, 0.1f, 0.1f};
    Part("Bot2");
    Engine::Loop::RunFrame(0.02f);
    EXPECT_EQ(skins_[0]->skinRect, glm::vec4(0.25f, 0.25f, 0.25f, 0.25f));
}

TEST_F(SkinsTest, SkinsGoToTheRendererButTheMaskKeywordToTheSharedMaterial) {
    CharacterSkinController& a = Part("A");
    CharacterSkinController& b = Part("B");
    // Must happen before the first frame: otherwise start would write a random skin and tint, and
    // the checks for no block and no keyword would fail.
    for (auto* c : {&a, &b}) c->setRandom = c->randomColorMask = false;
    Engine::Loop::RunFrame(0.02f);
    EXPECT_FALSE(a.meshRenderer->HasPropertyBlock());
    EXPECT_FALSE(material_->IsKeywordEnabled("USE_COLOR_MASK"));

    Skins::CharacterSkin skin{"Red", {0.25f, 0.5f, 0.125f, 0.25f}};
    a.SetSkin(skin);
    EXPECT_EQ(UV(a), glm::vec4(0.125f, 0.25f, 0.25f, 0.5f));  // scale first, offset second
    // B uses the same material but has its own block, so A's skin doesn't reach it.
    EXPECT_EQ(UV(b), glm::vec4(0.0f));

    a.EnableColorMask({0.2f, 0.4f, 0.6f, 1});
    // The keyword is switched on through A and seen through B, because it lives on the material.
    // The mask colour goes only into A's block, as the check on B's block shows.
    EXPECT_TRUE(b.meshRenderer->sharedMaterial()->IsKeywordEnabled("USE_COLOR_MASK"));
    Engine::MaterialPropertyBlock block;
    b.meshRenderer->GetPropertyBlock(block);
    EXPECT_FALSE(block.Has(Engine::Shader::PropertyToID("_MaskColor")));
    EXPECT_EQ(UV(a), glm::vec4(0.125f, 0.25f, 0.25f, 0.5f));  // the mask keeps the skin
    // Called on B although A enabled the mask: the last call on any part decides the keyword for
    // all of them.
    b.DisableColorMask();
    EXPECT_FALSE(material_->IsKeywordEnabled("USE_COLOR_MASK"));

    // Index 2 selects (0, 0.5, 0.5, 0.5), which becomes scale (0.5, 0.5) and offset (0, 0.5).
    a.skinid = 2;
    a.SetSk();
    EXPECT_EQ(UV(a), glm::vec4(0.5f, 0.5f, 0.0f, 0.5f));
    Engine::ScopedLogCapture log;
    // With three skins, 3 is the first index past the end. The call logs an error and leaves the
    // previous skin in the block.
    a.skinid = 3;
    a.SetSk();
    EXPECT_TRUE(log->Contains(LogLevel::Error, "out of the list"));
    EXPECT_EQ(UV(a), glm::vec4(0.5f, 0.5f, 0.0f, 0.5f));
}

// The player's controller over the real skins and player services.
class PlayerSkinsTest : public SkinsTest {
protected:
    void SetUp() override {
        SkinsTest::SetUp();
        // An in-memory store, opened before the services are built, keeps saved data from one run
        // out of the next.
        Engine::PreferencesStore::Open(":memory:");
        auto config = std::make_shared<Skins::SkinsConfig>();
        auto skin = [](const char* id, glm::vec4 rect) {
            Skins::SkinData s;
            s.IdSkin = id;
            s.CharacterSkin = {id, rect};
            return s;
        };
        // The two Default ids are what a new player wears, so start finds them here without any
        // test choosing a skin.
        config->BodyColorSkins = {skin("DefaultBodyColor", {0, 0, 0.5f, 0.5f}), skin("BodyRed", {0.5f, 0, 0.5f, 0.5f})};
        config->FaceSkins = {skin("DefaultFace", {0, 0.5f, 0.25f, 0.25f})};
        Skins::EmotionSkinData dance;
        dance.IdSkin = "EmotionDance";
        // An emotion names its clips by string. Both names must match clips registered further
        // down, or the lookup has nothing to swap in.
        dance.EmotionBodyAnim = "TestDanceBody";
        dance.EmotionFaceAnim = "TestDanceFace";
        config->EmotionSkins = {dance};
        container_.BindInstance<Skins::SkinsConfig>(config);
        container_.BindSingle<EventManager>();
        container_.BindSingle<Save::SaveManager>();
        container_.BindSingle<Skins::SkinsManager>();
        container_.BindSingle<Player::PlayerManager>();
        container_.Build();

        emotion_ = CharacterAnimationType::Get("TestEmotion");
        for (const char* n : {"TestWaveBody", "TestWaveFace", "TestDanceBody", "TestDanceFace"}) {
            auto a = std::make_unique<CharacterAnimation>();
            a->SetName(n);
            a->type = emotion_;
            // The registry takes ownership; later code gets these clips by name through Find.
            CharacterAnimation::Add(std::move(a));
        }
        // The idle clip stays outside the registry and has another type than the emotion clips, so
        // replacing an emotion must leave it in the list.
        idle_ = std::make_unique<CharacterAnimation>();
        idle_->SetName("TestIdle");
        idle_->type = CharacterAnimationType::Get("TestIdle");
    }

    CharacterPlayerSkinsController& Player() {
        auto& root = Engine::GameObject::Create("Player");
        root.SetActive(false);  // wire everything before anything wakes
        body_ = &Part("Body", &root, false);
        face_ = &Part("Face", &root, false);
        for (auto* part : {body_, face_}) {
            auto& animator = part->gameObject().AddComponent<CharacterAnimator>();
            // One idle and one emotion clip per animator, so a test can see both what is replaced
            // and what stays.
            animator.animations = {idle_.get(), CharacterAnimation::Find(part == body_ ? "TestWaveBody" : "TestWaveFace")};
        }
        auto& c = root.AddComponent<CharacterPlayerSkinsController>();
        c.Inject(container_);
        c.BodyColorSkin = body_;
        c.FaceSkin = face_;
        c.bodyAnimationController = body_->GetComponent<CharacterAnimator>();
        c.faceAnimationController = face_->GetComponent<CharacterAnimator>();
        c.emotionAnimationType = emotion_;
        // Waking happens here with every field wired, and the frame after it runs start, which
        // puts on the worn skins.
        root.SetActive(true);
        Engine::Loop::RunFrame(0.02f);
        return c;
    }
    // Returns the live record, so tests edit the worn ids in place. Nothing changes on screen
    // until SetActiveSkin is called.
    Save::PlayerSkin& Worn() { return *container_.Resolve<Player::PlayerManager>().PlayerSkins(); }
    static std::vector<std::string> Names(const CharacterAnimator* a) {
        std::vector<std::string> n;
        for (auto* anim : a->animations) n.push_back(anim->name());
        return n;
    }

    Engine::Container container_;
    CharacterSkinController* body_ = nullptr;
    CharacterSkinController* face_ = nullptr;
    CharacterAnimationType* emotion_ = nullptr;
    // The animators hold plain pointers to this clip, so it has to live until the runtime reset in
    // TearDown is done.
    std::unique_ptr<CharacterAnimation> idle_;
};

TEST_F(PlayerSkinsTest, StartDressesThePlayerInTheWornSkinsWithoutRandomLooks) {
    Player();
    // Part never touches these flags, and the plain controller tests show that they start out on.
    // The player controller must clear them, or a random pick could cover the worn skin.
    EXPECT_FALSE(body_->setRandom || body_->randomColorMask || face_->setRandom || face_->randomColorMask);
    EXPECT_EQ(UV(*body_), glm::vec4(0.5f, 0.5f, 0, 0));  // DefaultBodyColor
    EXPECT_EQ(UV(*face_), glm::vec4(0.25f, 0.25f, 0, 0.5f));
    EXPECT_FALSE(material_->IsKeywordEnabled("USE_COLOR_MASK"));
}

TEST_F(PlayerSkinsTest, MissingSkinIdsAreLoggedAndThatPartKeepsItsSkin) {
    CharacterPlayerSkinsController& c = Player();
    Worn().BodyColorSkin = "BodyRed";
    // A valid body and an unknown face in the same call: the body still changes to BodyRed while
    // the face keeps its old rectangle.
    Worn().FaceSkin = "NoSuchFace";
    Engine::ScopedLogCapture log;
    c.SetActiveSkin();
    EXPECT_EQ(UV(*body_), glm::vec4(0.5f, 0.5f, 0.5f, 0));
    EXPECT_EQ(UV(*face_), glm::vec4(0.25f, 0.25f, 0, 0.5f));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Skin NoSuchFace for face isn't find!!!"));
    Worn().BodyColorSkin = "Gone";
    c.SetActiveSkin();
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Skin Gone for body isn't find!!!"));
}

TEST_F(PlayerSkinsTest, TheWornEmotionReplacesTheEmotionClipsOfBothAnimators) {
    CharacterPlayerSkinsController& c = Player();
    EXPECT_EQ(Names(c.bodyAnimationController), (std::vector<std::string>{"TestIdle", "TestWaveBody"}));
    Worn().EmotionSkin = "NoSuchEmotion";
    c.SetActiveSkin();
    // An unknown emotion must not remove the old clips before the lookup has succeeded.
    EXPECT_EQ(Names(c.bodyAnimationController), (std::vector<std::string>{"TestIdle", "TestWaveBody"}));
    Worn().EmotionSkin = "EmotionDance";
    c.SetActiveSkin();
    c.SetActiveSkin();  // applying again doesn't pile clips up
    EXPECT_EQ(Names(c.bodyAnimationController), (std::vector<std::string>{"TestIdle", "TestDanceBody"}));
    EXPECT_EQ(Names(c.faceAnimationController), (std::vector<std::string>{"TestIdle", "TestDanceFace"}));
}

TEST_F(SkinsTest, RandomizeSkinHamstoNeedsBothRenderersAndMaterialsAndPicksFromTheLists) {
    {
        Engine::ScopedLogCapture log;
        // The object is active, so the component wakes inside AddComponent with its fields still
        // empty, and the error is logged without running a frame.
        Engine::GameObject::Create("Hamster").AddComponent<RandomizeSkinHamsto>();
        EXPECT_TRUE(log->Contains(LogLevel::Error, "RandomizeSkinHamsto: is not setting!!!"));
    }
    auto& go = Engine::GameObject::Create("Hamster2");
    // Holds back waking until the renderers and material lists are assigned; otherwise this object
    // would log the same error.
    go.SetActive(false);
    auto& h = go.AddComponent<RandomizeSkinHamsto>();
    h.Eye = Part("Eye", &go).meshRenderer;
    h.Body = Part("Body", &go).meshRenderer;
    h.EyeMaterials = {std::make_shared<Engine::Material>(*material_)};
    // Separate copies, so comparing pointers tells which list entry was picked.
    h.BodyMaterials = {std::make_shared<Engine::Material>(*material_), std::make_shared<Engine::Material>(*material_)};
    Engine::ScopedLogCapture log;
    go.SetActive(true);
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 0);
    // Repeated because the pick is random. The single eye material must come up each time, while
    // either body material is accepted.
    for (int i = 0; i < 8; ++i) {
        h.Randomize();
        EXPECT_EQ(h.Eye->sharedMaterial(), h.EyeMaterials[0]);
        EXPECT_TRUE(h.Body->sharedMaterial() == h.BodyMaterials[0] || h.Body->sharedMaterial() == h.BodyMaterials[1]);
    }
}

TEST_F(SkinsTest, ShadersManagerFeedsTheGameClockWhileEnabled) {
    const int id = Engine::Shader::PropertyToID("_GTime");
    auto& m = Engine::GameObject::Create("Shaders").AddComponent<ShadersManager>();
    Engine::Loop::RunFrames(3, 0.25f);
    // Three frames of 0.25 s add up to 0.75.
    EXPECT_FLOAT_EQ(Engine::Shader::GetGlobalFloat(id), 0.75f);
    m.SetEnabled(false);
    Engine::Loop::RunFrame(0.25f);
    // A fourth frame would have made it 1.0; the disabled component leaves the last value in
    // place.
    EXPECT_FLOAT_EQ(Engine::Shader::GetGlobalFloat(id), 0.75f);
}

}  // namespace
}  // namespace Kerfuzz::Character
