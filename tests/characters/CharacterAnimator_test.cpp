// The animation request stack and what it writes for the vertex shader.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "characters/CharacterAnimator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/render/Animation.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/routines/Routines.h"
#include "engine/core/Runtime.h"

namespace GameWorld::Characters {
namespace {

using Engine::LogLevel;

// Each test builds an animator with Make(), sends it requests as one of two setters, and then
// checks both the order of the stack and the values that reached the renderer's property block.
class CharacterAnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The runtime is global, so it is reset before as well as after each test; nothing left by
        // an earlier one can shift the results.
        Reset();
        for (const char* n : {"Base", "Idle", "Walk", "Run", "Emotion", "Jump"}) {
            auto a = std::make_unique<CharacterAnimation>();
            a->SetName(std::string("Anim") + n);
            // Built from the same string as in T(), so a request by type finds this animation.
            a->type = CharacterAnimationType::Get(std::string("Test") + n);
            a->clip = std::string("clip") + n;
            owned_.push_back(std::move(a));
        }
        // Rows and lengths that tell the animations apart in the shader values.
        for (size_t i = 0; i < owned_.size(); ++i)
            owned_[i]->slice = {0.1f * static_cast<float>(i), 0.1f * static_cast<float>(i) + 0.05f, 1.0f + static_cast<float>(i), i != 5};
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        Engine::ResetRuntime();
    }

    // Returns null for a name that SetUp did not create, so Make() must be given names from that
    // list.
    CharacterAnimation* A(const char* n) {
        for (auto& a : owned_)
            if (a->name() == std::string("Anim") + n) return a.get();
        return nullptr;
    }
    static CharacterAnimationType* T(const char* n) { return CharacterAnimationType::Get(std::string("Test") + n); }

    /// An animator with the given animations, started (its base requested) by one frame.
    CharacterAnimator& Make(std::vector<const char*> anims = {"Base", "Idle", "Walk", "Run", "Emotion", "Jump"},
                            AnimatorType type = AnimatorType::TextureSlice) {
        auto& go = Engine::GameObject::Create("Hero");
        go.AddComponent<Engine::MeshRenderer>().SetMesh(Engine::MeshPrimitives::Box());
        go.AddComponent<Engine::Animation>();
        auto& animator = go.AddComponent<CharacterAnimator>();
        // The type and the animations have to be in place before the frame below, because the
        // animator starts in that frame and requests its base from them.
        animator.animatorType = type;
        for (const char* n : anims) animator.animations.push_back(A(n));
        Engine::Loop::RunFrame(0.5f);
        return animator;
    }
    // Lists the stack from bottom to top, so the last name is the one an enabled animator shows.
    // substr(4) cuts off the "Anim" prefix.
    static std::vector<std::string> Stack(const CharacterAnimator& a) {
        std::vector<std::string> names;
        for (const auto& d : a.animationDatas) names.push_back(d->animation->name().substr(4));
        return names;
    }
    static std::string Shown(const CharacterAnimator& a) {
        return a.CurrentAnimation() ? a.CurrentAnimation()->animation->name().substr(4) : "";
    }
    // Reads back what the renderer really holds, into a fresh block each time, so no value from an
    // earlier read can linger.
    static glm::vec4 Prop(const CharacterAnimator& a, const char* name) {
        Engine::MaterialPropertyBlock b;
        a.meshRenderer->GetPropertyBlock(b);
        return b.GetVector(name);
    }

    // Animators hold plain pointers to these, so the fixture keeps them alive for the whole test;
    // TearDown resets the runtime before they are freed.
    std::vector<std::unique_ptr<CharacterAnimation>> owned_;
    int locomotion_ = 0, actions_ = 0;  // two requesting systems
};

TEST_F(CharacterAnimatorTest, StartRequestsTheBaseTwiceSoTheShaderBlendsFromItself) {
    CharacterAnimator& a = Make();
    EXPECT_EQ(Stack(a), (std::vector<std::string>{"Base"}));
    EXPECT_EQ(a.animationDatas[0]->setter, &a);
    EXPECT_EQ(Shown(a), "Base");
    // x and y are the rows of the previous clip, z and w those of the current one. Both pairs are
    // Base here, so the first blend has a valid source.
    EXPECT_EQ(Prop(a, "_AnimationFrames"), glm::vec4(0, 0.05f, 0, 0.05f));
    EXPECT_EQ(Prop(a, "_Length"), glm::vec4(1, 1, 0, 0));
    const float t = Engine::Time::time();
    // Start times of the previous and the current clip, then a sign for each: 1 for looping, -1
    // for one-shot.
    EXPECT_EQ(Prop(a, "_DT"), glm::vec4(t, t, 1, 1));
}

TEST_F(CharacterAnimatorTest, AFirstRequestGoesBelowItsPriorityAndTheNextRisesAbove) {
    CharacterAnimator& a = Make();
    a.SetAnimation(&locomotion_, T("Idle"), 1);
    EXPECT_EQ(Shown(a), "Idle");
    a.SetAnimation(&actions_, T("Walk"), 1);
    // Walk is new at priority 1, so it goes below Idle, which has the same priority, but stays
    // above Base. Only the repeated request lifts it over Idle.
    EXPECT_EQ(Stack(a), (std::vector<std::string>{"Base", "Walk", "Idle"}));
    EXPECT_EQ(Shown(a), "Idle");
    a.SetAnimation(&actions_, T("Walk"), 1);
    EXPECT_EQ(Stack(a), (std::vector<std::string>{"Base", "Idle", "Walk"}));
    EXPECT_EQ(Shown(a), "Walk");
    // The same animation from another setter is another request.
    a.SetAnimation(&locomotion_, T("Walk"), 1);
    // Requests are told apart by setter and animation together: this Walk is new for locomotion_,
    // so it enters below the other priority 1 entries and leaves the Walk of actions_ on top.
    EXPECT_EQ(Stack(a), (std::vector<std::string>{"Base", "Walk", "Idle", "Walk"}));
}

TEST_F(CharacterAnimatorTest, AnEmotionAboveLocomotionStaysShownUntilWithdrawn) {
    CharacterAnimator& a = Make();
    a.SetAnimation(&actions_, T("Emotion"), 2);
    // Below Emotion the order goes Walk; Run, Walk; Run, Walk; Walk, Run; Run, Walk. The first Run
    // enters under Walk, and each repeat moves its clip to the top of priority 1.
    for (const char* loco : {"Walk", "Run", "Walk", "Run", "Walk"}) a.SetAnimation(&locomotion_, T(loco), 1);
    EXPECT_EQ(Shown(a), "Emotion");
    EXPECT_EQ(Stack(a).back(), "Emotion");
    a.RemoveAnimation(&actions_, T("Emotion"));
    EXPECT_EQ(Shown(a), "Walk");  // the most recently repeated locomotion request
    EXPECT_EQ(Stack(a), (std::vector<std::string>{"Base", "Run", "Walk"}));
}

TEST_F(CharacterAnimatorTest, WithdrawingWhatWasNeverRequestedChangesNothing) {
    CharacterAnimator& a = Make();
    a.SetAnimation(&locomotion_, T("Walk"), 1);
    const glm::vec4 frames = Prop(a, "_AnimationFrames");
    Engine::Loop::RunFrame(0.5f);
    a.RemoveAnimation(&actions_, T("Walk"));   // another setter
    a.RemoveAnimation(&locomotion_, T("Run"));  // never asked for
    EXPECT_EQ(Stack(a), (std::vector<std::string>{"Base", "Walk"}));
    EXPECT_EQ(Shown(a), "Walk");
    // Comparing the rows also catches a needless re-apply of Walk, which would put Walk's rows
    // into the previous slots in place of Base's.
    EXPECT_EQ(Prop(a, "_AnimationFrames"), frames);
}

TEST_F(CharacterAnimatorTest, AMissingTypeIsLoggedAndIgnored) {
    CharacterAnimator& a = Make({"Base", "Walk"});
    Engine::ScopedLogCapture log;
    a.SetAnimation(&locomotion_, T("Run"), 1);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Couldn't find TestRun animation on Hero"));
    EXPECT_EQ(Stack(a), (std::vector<std::string>{"Base"}));
    a.RemoveAnimation(&locomotion_, T("Run"));
    // Still the one error from SetAnimation: withdrawing a type the animator lacks is silent.
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 1);
}

TEST_F(CharacterAnimatorTest, ASwitchMovesTheShownClipToThePreviousSlotsOfEveryProperty) {
    CharacterAnimator& a = Make();
    const float t0 = Engine::Time::time();
    // The slices follow the order in SetUp: Walk, at index 2, has rows from 0.2 to 0.25 and length
    // 3; Jump, at index 5, starts at 0.5, has length 6 and is the only one that does not loop.
    const AnimationTextureSlice base = A("Base")->slice, walk = A("Walk")->slice, jump = A("Jump")->slice;
    // Moves the clock on, so that t0 and t1 differ and a swapped pair of start times would show.
    Engine::Loop::RunFrame(0.5f);
    a.SetAnimation(&locomotion_, T("Walk"), 1);
    const float t1 = Engine::Time::time();
    EXPECT_EQ(Prop(a, "_AnimationFrames"), glm::vec4(base.startFrame, base.endFrame, walk.startFrame, walk.endFrame));
    EXPECT_FLOAT_EQ(Prop(a, "_BlendStart").x, t1);
    EXPECT_EQ(Prop(a, "_DT"), glm::vec4(t0, t1, 1, 1));
    EXPECT_EQ(Prop(a, "_Length"), glm::vec4(1, 3, 0, 0));

    Engine::Loop::RunFrame(0.5f);
    a.SetAnimation(&actions_, T("Jump"), 2, 0.75f);  // one-shot, with a duration of its own
    const float t2 = Engine::Time::time();
    EXPECT_EQ(Prop(a, "_AnimationFrames"), glm::vec4(walk.startFrame, walk.endFrame, jump.startFrame, jump.endFrame));
    EXPECT_EQ(Prop(a, "_DT"), glm::vec4(t1, t2, 1, -1));
    // The duration of 0.75 passed with the request replaces the 6 from Jump's own slice.
    EXPECT_EQ(Prop(a, "_Length"), glm::vec4(3, 0.75f, 0, 0));
    EXPECT_FLOAT_EQ(a.CurrentAnimationStartTime(), t2);

    a.RemoveAnimation(&actions_, T("Jump"));
    // Walk returns as a new switch: it starts again at t2 instead of resuming from t1. Both times
    // are equal because no frame ran since Jump began.
    EXPECT_EQ(Prop(a, "_DT"), glm::vec4(t2, t2, -1, 1));
    EXPECT_EQ(Prop(a, "_Length"), glm::vec4(0.75f, 3, 0, 0));
}

TEST_F(CharacterAnimatorTest, AnInactiveAnimatorKeepsOrderingAndShowsTheTopWhenEnabledAgain) {
    CharacterAnimator& a = Make();
    a.SetEnabled(false);
    a.SetAnimation(&locomotion_, T("Run"), 1);
    EXPECT_EQ(Stack(a), (std::vector<std::string>{"Base", "Run"}));
    // While disabled, the stack takes the request but the shown clip and the shader values stay as
    // they were; enabling then applies the top entry.
    EXPECT_EQ(Shown(a), "Base");
    EXPECT_EQ(Prop(a, "_AnimationFrames").z, 0.0f);
    a.SetEnabled(true);
    const AnimationTextureSlice run = A("Run")->slice;
    EXPECT_EQ(Shown(a), "Run");
    EXPECT_EQ(Prop(a, "_AnimationFrames"), glm::vec4(0.0f, 0.05f, run.startFrame, run.endFrame));

    // Re-enabling re-applies the shown clip even when it did not change.
    Engine::Loop::RunFrame(0.5f);
    a.gameObject().SetActive(false);
    a.gameObject().SetActive(true);
    // Run fills both pairs because re-enabling is handled as a switch from the shown clip to
    // itself, with a new blend start.
    EXPECT_EQ(Prop(a, "_AnimationFrames"), glm::vec4(run.startFrame, run.endFrame, run.startFrame, run.endFrame));
    EXPECT_FLOAT_EQ(Prop(a, "_BlendStart").x, Engine::Time::time());
}

TEST_F(CharacterAnimatorTest, ClipModeCrossFadesTheEngineAnimationInstead) {
    CharacterAnimator& a = Make({"Base", "Walk"}, AnimatorType::ClipAnimation);
    a.SetAnimation(&locomotion_, T("Walk"), 1);
    const auto* anim = a.GetComponent<Engine::Animation>();
    EXPECT_EQ(anim->clip(), "clipWalk");
    EXPECT_FLOAT_EQ(anim->fadeLength(), 0.2f);
    // In this mode the clip name and a 0.2 s fade go to the Animation component, and no shader
    // values are written at all.
    EXPECT_FALSE(a.meshRenderer->HasPropertyBlock());
}

}  // namespace
}  // namespace GameWorld::Characters
