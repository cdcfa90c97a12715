// Timed routines and the update dispatcher, stepped through the real frame loop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../core/WorldFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/routines/Routines.h"

namespace {

using Engine::Routine;
using Engine::Routines;

class RoutinesTest : public WorldTest {};

// The name is taken by value and lives in the coroutine's frame across the wait. The log is a
// reference and must outlive the routine.
Routine Record(std::vector<std::string>& log, std::string name, float seconds) {
    log.push_back(name + ".begin");
    co_await Engine::WaitForSeconds{seconds};
    log.push_back(name + ".end@" + std::to_string(Engine::Time::frameCount()));
}

TEST_F(RoutinesTest, RunsAtOnceUntilTheFirstWaitThenResumesOnTime) {
    std::vector<std::string> log;
    Routines::Start(this, Record(log, "r", 0.1f));
    // Start itself runs the body up to its first wait, before any frame has passed.
    EXPECT_EQ(log, (std::vector<std::string>{"r.begin"}));
    Engine::Loop::RunFrames(5);  // 0.083 s
    EXPECT_EQ(log.size(), 1u);
    Engine::Loop::RunFrames(2);
    // Six frames of 1/60 s make up the 0.1 s, so the routine resumes in frame 6 of the 7 that were
    // run.
    EXPECT_EQ(log.back(), "r.end@6");
    EXPECT_EQ(Routines::Count(), 0);
}

TEST_F(RoutinesTest, GameTimeStopsAtTimeScaleZeroRealtimeDoesNot) {
    bool game = false, real = false;
    // The captures live in the lambda object, not in the coroutine's frame. These lambdas are
    // therefore named locals that outlive their routines; a temporary one would leave the captures
    // dangling after the first wait.
    auto g = [&]() -> Routine { co_await Engine::WaitForSeconds{0.5f}; game = true; };
    auto r = [&]() -> Routine { co_await Engine::WaitForSecondsRealtime{0.5f}; real = true; };
    Routines::Start(this, g());
    Routines::Start(this, r());
    Engine::Time::SetTimeScale(0);
    // One second of real time passes while game time stands still, so only the realtime wait can
    // end.
    Engine::Loop::RunFrames(60);
    EXPECT_FALSE(game);
    EXPECT_TRUE(real);
    Engine::Time::SetTimeScale(1);
    // 31 frames are about 0.517 s of game time, just past the 0.5 s wait.
    Engine::Loop::RunFrames(31);
    EXPECT_TRUE(game);
}

TEST_F(RoutinesTest, WaitsForFramesConditionsEndOfFrameAndNestedRoutines) {
    std::vector<std::string> log;
    bool flag = false;
    auto child = [&]() -> Routine {
        log.push_back("child.begin");
        co_await Engine::WaitFrames{2};
        log.push_back("child.end");
    };
    auto parent = [&]() -> Routine {
        co_await child();
        log.push_back("parent.after-child");
        co_await Engine::WaitUntil{[&] { return flag; }};
        log.push_back("parent.flag");
        co_await Engine::WaitForEndOfFrame{};
        log.push_back("parent.eof");
    };
    Routines::Start(this, parent());
    EXPECT_EQ(log, (std::vector<std::string>{"child.begin"}));
    Engine::Loop::RunFrames(2);
    // The child ends in the second frame and the parent carries on in that same frame.
    EXPECT_EQ(log.back(), "parent.after-child");
    Engine::Loop::RunFrames(3);
    EXPECT_EQ(log.back(), "parent.after-child");
    flag = true;
    Engine::Loop::RunFrame(1.0f / 60);
    // The condition held during Update, and the end-of-frame wait finished the same frame.
    EXPECT_EQ(log.back(), "parent.eof");
}

TEST_F(RoutinesTest, ALocalHeldAcrossRepeatedWaitsKeepsItsOwnership) {
    // The shape of a download retry loop: the request lives in the routine, the condition looks at it.
    int attempts = 0;
    long useCount = 0;
    auto retry = [&]() -> Routine {
        while (true) {
            const auto request = std::make_shared<int>(attempts);
            // The condition gets a raw pointer, so it relies on the suspended routine keeping the
            // request alive. It holds from the start, and each pass of the loop makes a new
            // request.
            co_await Engine::WaitUntil{[r = request.get(), &attempts] { return *r == attempts; }};
            useCount = request.use_count();
            if (++attempts < 3) continue;
            co_return;
        }
    };
    Routines::Start(this, retry());
    Engine::Loop::RunFrames(10);
    EXPECT_EQ(attempts, 3);
    // Exactly one owner after the wait: the local was neither released nor copied while the
    // routine was suspended.
    EXPECT_EQ(useCount, 1);
}

TEST_F(RoutinesTest, StopByIdOwnerAndTagAlsoEndsNestedRoutines) {
    int ticks = 0;
    auto forever = [&]() -> Routine {
        for (;;) {
            ++ticks;
            co_await Engine::NextFrame();
        }
    };
    auto nest = [&]() -> Routine { co_await forever(); };
    // Owners serve only as addresses for identity, so plain ints will do.
    int ownerA = 0, ownerB = 0;
    auto id = Routines::Start(&ownerA, forever());
    Routines::Start(&ownerA, nest());
    Routines::Start(&ownerB, forever(), "tagged");
    Routines::Start(&ownerB, forever());
    // The nested routine isn't counted separately from the one that waits for it.
    EXPECT_EQ(Routines::Count(), 4);
    EXPECT_TRUE(Routines::Stop(id));
    EXPECT_FALSE(Routines::Stop(id));
    EXPECT_EQ(Routines::KillByTag("tagged"), 1);
    // The first routine of this owner is already stopped, so only the nesting one is left to
    // count.
    EXPECT_EQ(Routines::StopAll(&ownerA), 1);
    EXPECT_EQ(Routines::Count(), 1);
    const int before = ticks;
    Engine::Loop::RunFrame(1.0f / 60);
    // A nested loop that survived its parent would make this rise by 2.
    EXPECT_EQ(ticks, before + 1);  // only the last one still runs
}

TEST_F(RoutinesTest, ARoutineMayStopItselfAndDiesWithItsComponent) {
    int after = 0;
    Engine::RoutineId self;
    auto suicidal = [&]() -> Routine {
        co_await Engine::NextFrame();
        // The id is assigned when Start returns. Reading it is valid here because the wait above
        // lets Start return first.
        Routines::Stop(self);
        ++after;  // runs on until the next wait, like any stopped routine in the middle of a step
        co_await Engine::NextFrame();
        ++after;
    };
    self = Routines::Start(this, suicidal());
    Engine::Loop::RunFrames(3);
    EXPECT_EQ(after, 1);

    auto& go = Engine::GameObject::Create("owner");
    auto& c = go.AddComponent<Engine::Component>();
    int ticks = 0;
    auto loop = [&]() -> Routine {
        for (;;) {
            ++ticks;
            co_await Engine::NextFrame();
        }
    };
    Routines::Start(&c, loop());
    go.SetActive(false);  // switching the object off ends its routines
    Engine::Loop::RunFrames(3);
    // The single tick comes from Start; none of the three frames resumed the loop.
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(Routines::Count(), 0);
}

TEST_F(RoutinesTest, DispatcherIsSafeToChangeWhileDispatching) {
    using Engine::UpdateDispatcher;
    using Engine::UpdatePhase;
    std::vector<int> calls;
    int a = 0, b = 0, c = 0;
    UpdateDispatcher::Add(UpdatePhase::Update, &a, [&] {
        calls.push_back(1);
        UpdateDispatcher::Remove(UpdatePhase::Update, &b);  // not called this time
        UpdateDispatcher::Add(UpdatePhase::Update, &c, [&] { calls.push_back(3); });  // from the next dispatch
    });
    UpdateDispatcher::Add(UpdatePhase::Update, &b, [&] { calls.push_back(2); });
    UpdateDispatcher::Add(UpdatePhase::LateUpdate, &b, [&] { calls.push_back(20); });
    Engine::Loop::RunFrame(1.0f / 60);
    // Removing b from Update leaves its LateUpdate entry alone, hence the 20.
    EXPECT_EQ(calls, (std::vector<int>{1, 20}));
    calls.clear();
    UpdateDispatcher::RemoveAll(&b);
    Engine::Loop::RunFrame(1.0f / 60);
    // The callback for a adds c again in this frame, yet 3 appears once: it comes from the first
    // frame's Add.
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
}

TEST_F(RoutinesTest, FixedStepsRunAtFiftyHertzOfGameTime) {
    int steps = 0;
    int key = 0;
    Engine::UpdateDispatcher::Add(Engine::UpdatePhase::FixedUpdate, &key, [&] { ++steps; });
    Engine::Loop::RunFrames(60);  // one second at 60 fps
    EXPECT_EQ(steps, 50);
    Engine::Time::SetTimeScale(0.5f);
    Engine::Loop::RunFrames(60);
    // Half speed turns the second 60 frames into 0.5 s of game time, which is 25 more steps.
    EXPECT_EQ(steps, 75);
}

}  // namespace
