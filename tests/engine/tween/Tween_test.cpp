/*
 * Drives tweens and sequences through the engine's own frame loop in fixed steps and checks the
 * values they write, the callbacks they fire and the state of their handles. The engine keeps
 * tweens, scenes, objects, loop and time in static state, so the fixture resets it before and
 * after each test. A test builds a tween, advances time with Run, then compares against a value
 * worked out from the ease and the elapsed share. Many callbacks write to locals of the test by
 * reference, so no frame may run once those locals are out of scope.
 */
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/tween/Tweens.h"

using namespace Engine;

namespace {

// 1/64 s frames are exact in binary, so timeline boundaries land on frames without rounding noise.
constexpr float kDt = 1.0f / 64.0f;

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        Tweens::Install();
    }
    void TearDown() override { Reset(); }
    // Tweens are cleared before the world, so none is left pointing at a transform whose object
    // has just been removed. A caller that wants to run tweens afterwards must call
    // Tweens::Install again, as SetUp and the loop type test do.
    static void Reset() {
        Tweens::Clear();
        SceneManager::Reset();
        World::Get().Clear();
        Loop::Reset();
        Time::Reset();
    }
    // Rounds to a whole number of frames: 0.25 s is 16 frames. A time that is no multiple of 1/64
    // s would land up to half a frame off.
    static void Run(float seconds) { Loop::RunFrames(static_cast<int>(std::lround(seconds / kDt)), kDt); }

    float x = 0;
    // The closures hold this and write the fixture's x, so two of these running together would
    // fight over the same value. Linear easing keeps expected values equal to start plus the
    // elapsed share of the way.
    Tween LinearX(float end, float duration) {
        return Tween::To([this] { return x; }, [this](float v) { x = v; }, end, duration).SetEase(Ease::Linear);
    }
};

TEST(Ease, CurvesStartAtZeroEndAtOneAndHitKnownMidpoints) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Unset must behave as OutQuad, 1 - 0.5 * 0.5 = 0.75. The InOut curves are sampled at a
    // quarter because their midpoint is 0.5 whatever the power: InOutCubic at 0.25 gives 4 *
    // 0.015625 = 0.0625. OutBounce first touches 1 at 1/2.75, and InBounce is its mirror image, so
    // it touches 0 at one minus that.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},        {Ease::InQuad, 0.5f, 0.25f},       {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::Unset, 0.5f, 0.75f},        {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},     {Ease::OutCubic, 0.5f, 0.875f},    {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InSine, 1.0f / 3, 1 - std::cos(3.14159265f / 6)},              {Ease::OutSine, 1.0f / 3, 0.5f},
        {Ease::InOutSine, 0.5f, 0.5f},     {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
        {Ease::InBounce, 1 - 1.0f / 2.75f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease) << " at " << c.t;
    // Walks the enum by number, so a new ease is covered only if it sits between Linear and
    // InOutBounce, and the values in between must have no gaps.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 0), 0, 1e-5f) << e;
        EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 1), 1, 1e-5f) << e;
    }
}

TEST(Ease, BackAndElasticOvershootAsTold) {
    // Takes the highest of 1001 evenly spaced samples, fine enough for the 0.01 tolerance used
    // below.
    auto peak = [](Ease e, std::optional<float> p) {
        float m = 0;
        for (int i = 0; i <= 1000; ++i) m = std::max(m, Evaluate(e, i / 1000.0f, p));
        return m;
    };
    EXPECT_NEAR(peak(Ease::OutBack, std::nullopt), 1.1f, 0.01f);  // the classic 10 % overshoot
    // With strength s the curve peaks at 1 + 4s³ / (27(s + 1)²). For s = 3 that is 1 + 108 / 432 =
    // 1.25.
    EXPECT_NEAR(peak(Ease::OutBack, 3.0f), 1.25f, 0.01f);
    EXPECT_NEAR(peak(Ease::OutBack, 0.0f), 1.0f, 1e-5f);  // no overshoot: a plain cubic ease-out
    EXPECT_LT(Evaluate(Ease::InBack, 0.3f), 0.0f);
    EXPECT_GT(peak(Ease::OutElastic, std::nullopt), 1.05f);
}

TEST_F(TweenTest, ValueTweenUsesOutQuadByDefaultAndIsKilledOnCompletion) {
    int completes = 0, kills = 0;
    Tween t = Tween::To([this] { return x; }, [this](float v) { x = v; }, 10, 1)
                  .OnComplete([&] { ++completes; })
                  .OnKill([&] { ++kills; });
    Run(0.5f);
    EXPECT_NEAR(x, 7.5f, 1e-4f);
    EXPECT_TRUE(t.IsPlaying());
    // Passes the end by a quarter second, which shows that the value stops at exactly 10 and that
    // the callbacks do not repeat on the frames after completion.
    Run(0.75f);
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(Tweens::Count(), 0);
}

TEST_F(TweenTest, DelayTimeScaleAndUnscaledClock) {
    float y = 0;
    LinearX(1, 1).SetDelay(0.5f);
    // SetUpdate(true) puts this tween on the unscaled clock, so it keeps moving while the time
    // scale is zero.
    Tween::To([&] { return y; }, [&](float v) { y = v; }, 1, 1).SetEase(Ease::Linear).SetUpdate(true);
    Run(0.5f);
    EXPECT_FLOAT_EQ(x, 0);  // still waiting
    EXPECT_FLOAT_EQ(y, 0.5f);
    Time::SetTimeScale(0);
    Run(0.25f);
    EXPECT_FLOAT_EQ(x, 0);  // game time stopped
    EXPECT_FLOAT_EQ(y, 0.75f);
    Time::SetTimeScale(1);
    // Game time is now 0.5 + 0 + 0.5 = 1 s. Take off the 0.5 s delay and x is halfway; the frozen
    // quarter second counted for neither the delay nor the tween.
    Run(0.5f);
    EXPECT_FLOAT_EQ(x, 0.5f);
}

TEST_F(TweenTest, TweenMadeDuringTheTweenPassStartsNextFrame) {
    float y = 0;
    // One frame long, so it completes in the first RunFrame and its callback creates the second
    // tween while tweens are being updated. That new tween must not get a step in the same frame,
    // or y would already be 0.25 after it.
    LinearX(1, kDt).OnComplete([&] {
        Tween::To([&] { return y; }, [&](float v) { y = v; }, 1, 4 * kDt).SetEase(Ease::Linear);
    });
    Loop::RunFrame(kDt);
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_FLOAT_EQ(y, 0);
    Loop::RunFrame(kDt);
    EXPECT_FLOAT_EQ(y, 0.25f);
}

TEST_F(TweenTest, SequencePlacesItemsAndFiresCallbacksInTimeOrder) {
    float a = 0, b = 0, c = 0;
    std::vector<std::pair<std::string, float>> log;
    // The name is copied into the returned closure because the parameter is gone by the time the
    // callback fires; the log is reached by reference.
    auto mark = [&](std::string name) { return [&, name] { log.emplace_back(name, Time::time()); }; };
    // Capturing the reference parameter binds to the caller's variable, so the closures stay valid
    // after lin returns.
    auto lin = [](float& v, float dur) {
        return Tween::To([&v] { return v; }, [&v](float n) { v = n; }, 1, dur).SetEase(Ease::Linear);
    };
    Sequence s = Sequence::Create()
                     .Append(lin(a, 1))           // 0 .. 1
                     .Join(lin(b, 0.5f))          // 0 .. 0.5
                     .AppendInterval(0.5f)        // 1 .. 1.5
                     .AppendCallback(mark("end"))  // 1.5
                     .Insert(0.25f, lin(c, 0.5f))  // 0.25 .. 0.75
                     .InsertCallback(0.5f, mark("half"))
                     .PrependInterval(1)  // everything one second later
                     .OnComplete(mark("complete"));
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
    // The prepended second shifts every item, so this is 0.5 s on the original timeline: a is
    // halfway, b has just finished, and c is (0.5 - 0.25) / 0.5 = half done.
    Run(1.5f);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 1);
    EXPECT_FLOAT_EQ(c, 0.5f);
    Run(1.0f);
    // The order follows time, not the order of the calls: "half" was added after "end" but fires
    // first. At the shared time of 2.5 s the sequence's own completion comes after its last item.
    const std::vector<std::pair<std::string, float>> expected = {{"half", 1.5f}, {"end", 2.5f}, {"complete", 2.5f}};
    EXPECT_EQ(log, expected);
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, BackAndForthSequenceLoopsForEverWithItsPauses) {
    GameObject& go = GameObject::Create("Mover");
    const glm::vec3 start(0, 0, 0), end(4, 0, 0);
    std::vector<float> loopEnds;
    // One loop lasts 2 + 1 + 2 + 0.65 = 5.65 s, which is not a whole number of frames. That is why
    // the loop ends below are compared to within one frame.
    Sequence s = Sequence::Create()
                     .Append(Tween::LocalMove(go.transform(), end, 2))
                     .AppendInterval(1)
                     .Append(Tween::LocalMove(go.transform(), start, 2))
                     .AppendInterval(0.65f)
                     .SetLoops(-1)
                     .OnStepComplete([&] { loopEnds.push_back(Time::time()); });
    Run(3.0f);  // in the pause at the far end
    EXPECT_NEAR(go.transform().localPosition().x, 4, 1e-4f);
    Run(3.5f);  // loop 2, 0.85 s into the move out: OutQuad
    // 6.5 s have run, less one loop of 5.65 s, leaving 0.85 s of a 2 s move: p = 0.425 and x is
    // about 2.68.
    const float p = 0.85f / 2;
    EXPECT_NEAR(go.transform().localPosition().x, 4 * (1 - (1 - p) * (1 - p)), 0.02f);
    Run(6.0f);
    ASSERT_EQ(loopEnds.size(), 2u);
    EXPECT_NEAR(loopEnds[0], 5.65f, kDt);
    EXPECT_NEAR(loopEnds[1], 11.3f, kDt);
    s.Complete();  // endless: nothing happens
    EXPECT_TRUE(s.IsPlaying());
}

TEST_F(TweenTest, LoopTypesOfATweenAndOfASequence) {
    struct Case {
        LoopType type;
        bool inSequence;
        float time;
        float expected;
    };
    // On a Yoyo the second loop runs backwards, so 1.25 s gives 1 - 0.25 = 0.75. Incremental
    // starts each loop where the last one ended, so 2.5 s gives 2.5. A Restart tween at 3 s has
    // finished its last loop and rests at 1 rather than jumping back to 0.
    const Case cases[] = {
        {LoopType::Restart, false, 1.5f, 0.5f},     {LoopType::Restart, false, 3.0f, 1.0f},
        {LoopType::Yoyo, false, 1.25f, 0.75f},      {LoopType::Yoyo, false, 2.25f, 0.25f},
        {LoopType::Yoyo, false, 3.0f, 1.0f},        {LoopType::Incremental, false, 2.5f, 2.5f},
        {LoopType::Restart, true, 1.5f, 0.5f},      {LoopType::Yoyo, true, 1.25f, 0.75f},
        {LoopType::Yoyo, true, 2.0f, 0.0f},         {LoopType::Incremental, true, 2.5f, 2.5f},
    };
    for (const Case& c : cases) {
        // Most cases stop before their third loop ends, so the tween of the previous case has to
        // be cleared or it would go on writing x.
        Reset();
        Tweens::Install();
        x = 0;
        int steps = 0;
        if (c.inSequence)
            Sequence::Create().Append(LinearX(1, 1)).SetLoops(3, c.type).OnStepComplete([&] { ++steps; });
        else
            LinearX(1, 1).SetLoops(3, c.type).OnStepComplete([&] { ++steps; });
        Run(c.time);
        EXPECT_NEAR(x, c.expected, 1e-4f) << static_cast<int>(c.type) << (c.inSequence ? " seq" : "") << " t=" << c.time;
        // The cast drops the fraction, leaving the number of finished one-second loops: 2.5 s
        // means two steps. The final loop counts as a step too.
        EXPECT_EQ(steps, static_cast<int>(c.time)) << static_cast<int>(c.type) << " t=" << c.time;
    }
}

// Completing early puts every nested tween at its end value in both modes. The flag decides only
// whether callbacks inside the sequence fire on the way; the sequence's own OnComplete fires
// either way.
TEST_F(TweenTest, CompleteJumpsToTheEndWithOrWithoutInnerCallbacks) {
    for (bool withCallbacks : {false, true}) {
        float a = 0, b = 0;
        std::vector<std::string> log;
        Sequence s = Sequence::Create()
                         .Append(Tween::To([&] { return a; }, [&](float v) { a = v; }, 1, 1)
                                     .OnComplete([&] { log.push_back("inner"); }))
                         .AppendCallback([&] { log.push_back("cb"); })
                         .Append(Tween::To([&] { return b; }, [&](float v) { b = v; }, 2, 1))
                         .OnComplete([&] { log.push_back("complete"); });
        Run(0.25f);
        s.Complete(withCallbacks);
        EXPECT_FLOAT_EQ(a, 1);
        EXPECT_FLOAT_EQ(b, 2);
        const std::vector<std::string> expected =
            withCallbacks ? std::vector<std::string>{"inner", "cb", "complete"} : std::vector<std::string>{"complete"};
        EXPECT_EQ(log, expected) << withCallbacks;
        EXPECT_FALSE(s.IsActive());  // auto-killed
    }
}

TEST_F(TweenTest, ReplacingARunningSequenceNeverFiresItsLateCallback) {
    int fired = 0;
    Sequence s = Sequence::Create().AppendInterval(1).AppendCallback([&] { ++fired; });
    Run(0.5f);
    // Without this, completing would kill the sequence at once and the explicit Kill below would
    // have nothing left to act on.
    s.SetAutoKill(false);
    s.Complete(false);
    EXPECT_TRUE(s.IsActive());  // kept by SetAutoKill(false) until killed
    s.Kill();
    s = Sequence::Create().AppendInterval(1);
    // Runs well past the point where the first sequence's callback was due, so a leftover of it
    // would be noticed.
    Run(2);
    EXPECT_EQ(fired, 0);
}

TEST_F(TweenTest, KillWithCompleteAndKillFromInsideACallback) {
    int kills = 0, later = 0;
    Tween t = LinearX(5, 1).OnKill([&] { ++kills; });
    Run(0.25f);
    // Kill(true) jumps to the end value before killing. The second Kill below acts on a dead
    // handle and must not fire OnKill again.
    t.Kill(true);
    EXPECT_FLOAT_EQ(x, 5);
    EXPECT_EQ(kills, 1);
    t.Kill();
    EXPECT_EQ(kills, 1);

    // Declared before it is assigned because the callback captures s by reference. By the time the
    // callback runs, the variable holds the finished handle.
    Sequence s;
    s = Sequence::Create()
            .AppendCallback([&] { s.Kill(); })
            .AppendCallback([&] { ++later; })
            .Append(LinearX(0, 1));
    // Both callbacks sit at time zero. The first kills the sequence in the middle of its own
    // update, so the second must be skipped and the appended tween must never pull x away from 5.
    Run(0.5f);
    EXPECT_EQ(later, 0);
    EXPECT_FALSE(s.IsActive());
    EXPECT_FLOAT_EQ(x, 5);
}

TEST_F(TweenTest, KillAndCompleteByIdAndTarget) {
    GameObject& go = GameObject::Create("T");
    float y = 0;
    // Neither tween is given an id: the transform they act on serves as their target, which is how
    // the Kill by pointer below finds both.
    Tween::Scale(go.transform(), 2, 1);
    Tween::Move(go.transform(), {1, 0, 0}, 1);
    Tween tagged = Tween::To([&] { return y; }, [&](float v) { y = v; }, 3, 1).SetId("pulse");
    EXPECT_TRUE(Tweens::IsTweening(&go.transform()));
    EXPECT_EQ(Tweens::Kill(&go.transform()), 2);
    EXPECT_FALSE(Tweens::IsTweening(&go.transform()));
    // Completing also auto-kills the tween, so the following Kill by the same id finds none and
    // returns 0.
    EXPECT_EQ(Tweens::Complete("pulse"), 1);
    EXPECT_FLOAT_EQ(y, 3);
    EXPECT_FALSE(tagged.IsActive());
    EXPECT_EQ(Tweens::Kill("pulse"), 0);
    Run(1);
    // Killing leaves the value as it is; the scale does not jump to its target of 2.
    EXPECT_EQ(go.transform().localScale(), glm::vec3(1));
}

// Four calls are refused: killing a nested tween, nesting it twice, appending to a started
// sequence and nesting an endless tween. Each logs one line and leaves the durations unchanged,
// and the levels split evenly into two errors and two warnings.
TEST_F(TweenTest, MisuseIsRefusedWithALogLine) {
    ScopedLogCapture log;
    Tween inner = LinearX(1, 1);
    Sequence s = Sequence::Create().Append(inner);
    inner.Kill();  // only the sequence may
    EXPECT_TRUE(inner.IsActive());
    Sequence other = Sequence::Create().Append(inner);  // already in a sequence
    EXPECT_FLOAT_EQ(other.Duration(), 0);
    Run(0.5f);
    s.Append(LinearX(2, 1));  // started
    EXPECT_FLOAT_EQ(s.Duration(), 1);
    Sequence::Create().Append(LinearX(1, 1).SetLoops(-1));
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 2);
    EXPECT_EQ(log->CountLevel(LogLevel::Warning), 2);
    Tween().SetEase(Ease::InQuad).Kill();  // empty handle: no-op
}

TEST_F(TweenTest, DestroyedTargetIsNeverTouchedAndItsCallbacksDoNotRun) {
    GameObject& gone = GameObject::Create("Gone");
    GameObject& stays = GameObject::Create("Stays");
    int calls = 0, tail = 0;
    // Both OnComplete and OnKill count here, so a tween dropped because its target died must stay
    // silent even about its own end.
    Tween::Move(gone.transform(), {5, 0, 0}, 1).OnComplete([&] { ++calls; }).OnKill([&] { ++calls; });
    Sequence s = Sequence::Create()
                     .Append(Tween::Move(gone.transform(), {1, 0, 0}, 1))
                     .Join(Tween::Move(stays.transform(), {2, 0, 0}, 1))
                     .AppendCallback([&] { ++tail; });
    Run(0.25f);
    Destroy(gone);
    Run(1);  // ASan would catch any write into the freed object
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(tail, 1);  // the sequence plays on without the dead object's tween
    EXPECT_FLOAT_EQ(stays.transform().position().x, 2);
    EXPECT_FALSE(s.IsActive());

    // A tween linked to a component dies with the component.
    GameObject& host = GameObject::Create("Host");
    Component& c = host.AddComponent<Component>();
    // This tween writes the fixture's x and has no engine object as target, so the link is the one
    // thing that ends it with the component.
    LinearX(9, 1).SetLink(c).OnComplete([&] { ++calls; });
    Destroy(c);
    Run(2);
    EXPECT_EQ(calls, 0);
    EXPECT_LT(x, 9);
}

// A loop of no length would fit endlessly many times into one frame, so the update has to stop
// after one pass per frame.
TEST_F(TweenTest, ZeroLengthEndlessSequenceRunsOncePerFrame) {
    int n = 0;
    Sequence::Create().AppendCallback([&] { ++n; }).SetLoops(-1);
    Loop::RunFrames(5, kDt);
    EXPECT_EQ(n, 5);
}

TEST_F(TweenTest, PauseRestartAndElapsed) {
    // Auto-kill is off so the handle survives completion and can be restarted.
    Tween t = LinearX(1, 1).SetAutoKill(false);
    Run(0.25f);
    t.Pause();
    Run(0.5f);
    EXPECT_FLOAT_EQ(x, 0.25f);
    EXPECT_FLOAT_EQ(t.Elapsed(), 0.25f);
    t.Play();
    Run(1);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_TRUE(t.IsActive());
    // Restart writes the start value straight away, before the next frame runs.
    t.Restart();
    EXPECT_FLOAT_EQ(x, 0);
    Run(0.5f);
    EXPECT_FLOAT_EQ(x, 0.5f);
}

TEST_F(TweenTest, RotateModes) {
    struct Case {
        RotateMode mode;
        glm::vec3 startEuler, byOrTo, expectedHalfway;
    };
    const Case cases[] = {
        {RotateMode::Fast, {0, 0, 0}, {0, 270, 0}, {0, -45, 0}},         // short way round
        {RotateMode::FastBeyond360, {0, 0, 0}, {0, 270, 0}, {0, 135, 0}},  // through the angles
        {RotateMode::WorldAxisAdd, {0, 0, 0}, {0, 360, 0}, {0, 180, 0}},
    };
    GameObject& go = GameObject::Create("R");
    // A quaternion and its negative describe the same rotation, hence the absolute value. The
    // limit allows a difference of about 1.6 degrees.
    auto same = [](glm::quat a, glm::quat b) { return std::abs(glm::dot(a, b)) > 0.9999f; };
    for (const Case& c : cases) {
        go.transform().SetRotation(Euler(c.startEuler));
        Tween::Rotate(go.transform(), c.byOrTo, 1, c.mode).SetEase(Ease::Linear);
        Run(0.5f);
        EXPECT_TRUE(same(go.transform().rotation(), Euler(c.expectedHalfway))) << static_cast<int>(c.mode);
        // Finishes the tween, so it cannot overlap the rotation of the next case.
        Run(0.5f);
    }
    // Adding about the object's own axes versus the parent's: a pitched object turned by 90 degrees of yaw.
    const glm::quat pitched = Euler({90, 0, 0});
    for (RotateMode mode : {RotateMode::LocalAxisAdd, RotateMode::WorldAxisAdd}) {
        go.transform().SetRotation(pitched);
        Tween::Rotate(go.transform(), {0, 90, 0}, 1, mode);
        Run(1);
        // A turn about the object's own axes multiplies on the right, one about the parent's on
        // the left. From an unrotated start the two would give the same result, which is why the
        // object is pitched first.
        const glm::quat expected = mode == RotateMode::LocalAxisAdd ? pitched * Euler({0, 90, 0})
                                                                    : Euler({0, 90, 0}) * pitched;
        EXPECT_TRUE(same(go.transform().rotation(), expected)) << static_cast<int>(mode);
    }
    // Full turns survive: 720 degrees added spins twice and ends where it began.
    go.transform().SetRotation(glm::quat(1, 0, 0, 0));
    Tween::Rotate(go.transform(), {0, 720, 0}, 1, RotateMode::WorldAxisAdd).SetEase(Ease::Linear);
    // A quarter of 720 degrees is 180. Blending only between the start and end quaternions, which
    // are the same rotation, would show no movement at all.
    Run(0.25f);
    EXPECT_TRUE(same(go.transform().rotation(), Euler({0, 180, 0})));
}

TEST_F(TweenTest, PunchScaleSwingsAndSettlesBack) {
    GameObject& go = GameObject::Create("P");
    // A gentle pulse: one swing out and back.
    Tween::PunchScale(go.transform(), glm::vec3(0.1f), 1, 1, 1);
    Run(0.5f);
    EXPECT_NEAR(go.transform().localScale().x, 1.1f, 1e-4f);
    Run(0.5f);
    EXPECT_NEAR(go.transform().localScale().x, 1.0f, 1e-5f);

    for (float elasticity : {1.0f, 0.0f}) {
        // The punch swings around the scale it starts from, so each pass begins from exactly 1.
        go.transform().SetLocalScale(glm::vec3(1));
        float lo = 1, hi = 1;
        Tween::PunchScale(go.transform(), glm::vec3(0.5f), 1, 10, elasticity).OnUpdate([&] {
            lo = std::min(lo, go.transform().localScale().x);
            hi = std::max(hi, go.transform().localScale().x);
        });
        // Outlasts the one-second punch, so the OnUpdate closure is finished before lo and hi go
        // out of scope.
        Run(1.25f);
        EXPECT_NEAR(hi, 1.5f, 0.01f);  // the first peak, full strength
        // Full elasticity swings back through the start to the far side, below 0.7 here; zero
        // elasticity returns to the start without crossing it.
        if (elasticity > 0)
            EXPECT_LT(lo, 0.7f);
        else
            EXPECT_GE(lo, 1.0f - 1e-5f);
        EXPECT_NEAR(go.transform().localScale().x, 1.0f, 1e-5f);
    }
}

TEST_F(TweenTest, ColourFadeAndFill) {
    glm::vec4 colour(1, 0, 0, 1);
    float fill = 0.5f, fillSeen = 0.5f;
    Tween::Color([&] { return colour; }, [&](glm::vec4 c) { colour = c; }, {0, 0, 1, 1}, 1).SetEase(Ease::Linear);
    Run(0.5f);
    EXPECT_NEAR(colour.r, 0.5f, 1e-5f);
    EXPECT_NEAR(colour.b, 0.5f, 1e-5f);
    Run(0.5f);
    // The first colour tween has ended by now and cannot overwrite this. Three different channels
    // show that Fade changes alpha alone.
    colour = {0.2f, 0.3f, 0.4f, 1};
    Tween::Fade([&] { return colour; }, [&](glm::vec4 c) { colour = c; }, 0, 1).SetEase(Ease::Linear);
    // Strength 3 would overshoot to 0.5 + 0.5 * 1.25 = 1.125. fillSeen records the highest value
    // ever written, so a brief excess in mid-tween would be caught as well.
    Tween::Fill([&] { return fill; }, [&](float f) { fill = f; fillSeen = std::max(fillSeen, f); }, 1, 1)
        .SetEase(Ease::OutBack, 3);
    Run(0.5f);
    EXPECT_NEAR(colour.a, 0.5f, 1e-5f);
    EXPECT_EQ(glm::vec3(colour), glm::vec3(0.2f, 0.3f, 0.4f));
    Run(0.5f);
    EXPECT_FLOAT_EQ(fill, 1);
    EXPECT_LE(fillSeen, 1.0f);  // overshoot clamped
}

}  // namespace
