// Ten minutes of game time in the sandbox, headless, with the autopilot steering the player's
// character round the course through the player's own input path.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "app/Composition.h"
#include "characters/CharacterBot.h"
#include "characters/CharacterMovement.h"
#include "characters/CharacterPlayer.h"
#include "characters/SandboxAutopilot.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/io/PreferencesStore.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace {

using Kerfuzz::Character::CharacterMovement;
using Kerfuzz::Character::SandboxAutopilot;

// Takes at most one component from each object, in the world's order. The pointers are borrowed
// and last only as long as their objects.
template <class T>
std::vector<T*> FindAll() {
    std::vector<T*> out;
    for (Engine::GameObject* go : Engine::World::Get().AllObjects())
        if (auto* c = go->GetComponent<T>()) out.push_back(c);
    return out;
}

// Watches one character for tunnelling: moving down and finding the surface it stood on a moment ago
// above itself.
class FallThroughWatch {
public:
    // Keeps a reference, so the character must outlive the watch. Check() is to be called once
    // after each frame, since it compares with what the previous call stored.
    explicit FallThroughWatch(CharacterMovement& m) : m_(m) {}
    /// False when the character went through the surface it stood on in the previous frame.
    bool Check(bool teleported) {
        const glm::vec3 p = m_.transform().position();
        bool ok = true;
        // A fall is looked for only if the character had ground at the last call, that ground
        // still exists, and it has dropped by more than a centimetre. A teleport is let through
        // because it may end lower quite properly.
        if (!teleported && groundId_ && Engine::World::Get().IsAlive(groundId_) && p.y < last_.y - 0.01f) {
            const glm::vec3 centre = p + glm::vec3(0, 0.9f, 0);
            Engine::RaycastHit hit;
            // The old surface was near last_.y, so the drop plus one unit reaches it from the
            // body's centre with room to spare. A character that sank by less than 0.9 still has
            // its centre above the surface and isn't reported.
            const float reach = (last_.y - p.y) + 1.0f;
            // The first thing overhead must be the very collider it stood on; passing under some
            // other object is no failure.
            if (Engine::Physics::Raycast(centre, {0, 1, 0}, hit, reach) && hit.collider &&
                hit.collider->id() == groundId_)
                ok = false;
        }
        // Stored as an id, not a pointer, so the next call can ask whether the collider is still
        // alive. Zero means no ground, which makes the next call skip its test.
        groundId_ = m_.IsGrounded() && m_.spherecastHitInfo.collider ? m_.spherecastHitInfo.collider->id() : 0;
        last_ = p;
        return ok;
    }

private:
    CharacterMovement& m_;
    uint64_t groundId_ = 0;
    glm::vec3 last_{0.0f};
};

class SandboxFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Kerfuzz::App::ResetEngine();
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("kerfuzz_sandbox_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir_);
        Kerfuzz::App::Composition::Options o;
        o.dataDir = dataDir_.string();
        o.assetsDir = KERFUZZ_ASSETS_DIR;
        game_ = std::make_unique<Kerfuzz::App::Composition>(o);
    }
    void TearDown() override {
        // The game and then the preferences store let go of the data directory before it is
        // deleted.
        game_.reset();
        Engine::PreferencesStore::Open(":memory:");
        std::filesystem::remove_all(dataDir_);
    }
    std::filesystem::path dataDir_;
    std::unique_ptr<Kerfuzz::App::Composition> game_;
};

TEST_F(SandboxFlowTest, AutopilotRunsTheCourseForTenMinutesWithoutFallingThroughAnything) {
    // Capturing starts before the load, so faults in the scene data are counted. Right after
    // loading no error of any origin is accepted; at the end only those naming the course or its
    // objects count.
    Engine::ScopedLogCapture log;
    ASSERT_NE(Engine::SceneManager::LoadScene("sandbox"), nullptr);
    EXPECT_EQ(log->CountLevel(Engine::LogLevel::Error), 0) << "the sandbox's scene data is faulty";
    auto pilots = FindAll<SandboxAutopilot>();
    ASSERT_EQ(pilots.size(), 1u);
    SandboxAutopilot& pilot = *pilots[0];
    pilot.drive = true;
    auto movements = FindAll<CharacterMovement>();
    ASSERT_EQ(movements.size(), 5u);  // the player and four bots
    // Built in the order of `movements`, so index i means the same character in both vectors.
    std::vector<FallThroughWatch> watches;
    for (auto* m : movements) watches.emplace_back(*m);
    CharacterMovement* player = nullptr;
    for (auto* m : movements)
        if (m->GetComponent<Kerfuzz::Character::CharacterPlayer>()) player = m;
    ASSERT_NE(player, nullptr);

    game_->Get<EventManager>().Send<Kerfuzz::Event::LevelLoad>();  // the autopilot starts the level next frame
    const auto t0 = std::chrono::steady_clock::now();
    constexpr int kFrames = 36000;  // 10 minutes at 60 frames per second
    int lastReachedCount = 0, lastProgressFrame = 0, longestStall = 0, respawnsSeen = 0;
    float lowest = 1e9f;
    for (int frame = 0; frame < kFrames; ++frame) {
        Engine::Loop::RunFrame(1.0f / 60.0f);
        // A changed respawn count means the player was put back during this frame. The pilot
        // counts only for the player, so bots are checked in every frame.
        const bool teleported = pilot.respawns() != respawnsSeen;
        respawnsSeen = pilot.respawns();
        for (size_t i = 0; i < watches.size(); ++i) {
            const bool isPlayer = movements[i] == player;
            ASSERT_TRUE(watches[i].Check(isPlayer && teleported))
                << movements[i]->gameObject().name() << " fell through its ground at frame " << frame;
            const float y = movements[i]->transform().position().y;
            ASSERT_GT(y, -6.5f) << movements[i]->gameObject().name() << " went through the pit floor at frame " << frame;
            lowest = std::min(lowest, y);
        }
        // A stall is the number of frames between two newly reached way points, or from the start
        // to the first. The limit below, 15 * 60, is 900 frames or 15 seconds.
        if (pilot.wayPointsReached() != lastReachedCount) {
            longestStall = std::max(longestStall, frame - lastProgressFrame);
            lastReachedCount = pilot.wayPointsReached();
            lastProgressFrame = frame;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("sandbox: %d laps, %d way points, %d respawns, longest stall %.1f s, lowest y %.2f, %.1f s wall\n",
                pilot.laps(), pilot.wayPointsReached(), pilot.respawns(), longestStall / 60.0, lowest, seconds);
    // Eight laps in 600 seconds allow 75 seconds a lap on average.
    EXPECT_GE(pilot.laps(), 8);
    EXPECT_LE(pilot.respawns(), pilot.laps());  // falls happen, but most laps are clean
    EXPECT_LT(longestStall, 15 * 60);
    // The services log their own troubles (offline time servers, no sound files); none may be the course's.
    for (const char* who : {"sandbox", "Player", "Bot", "Course", "Camera"})
        EXPECT_EQ(log->Count(Engine::LogLevel::Error, who), 0) << who;
}

// The watch itself: a character pushed down through the floor it stood on is caught.
TEST_F(SandboxFlowTest, FallThroughWatchCatchesACharacterBelowItsFloor) {
    nlohmann::json scene = {
        {"objects",
         {{{"name", "Floor"}, {"position", {0, -0.1, 0}}, {"scale", {10, 0.2, 10}},
           {"components", {{{"type", "BoxCollider"}}}}},
          {{"prefab", "Character"}, {"name", "Walker"}, {"components", {{{"type", "CharacterBot"}}}}}}}};
    Engine::SceneManager::RegisterSceneData("FallThroughWatch", scene);
    ASSERT_NE(Engine::SceneManager::LoadScene("FallThroughWatch"), nullptr);
    auto* m = FindAll<CharacterMovement>().front();
    game_->Get<EventManager>().Send<Kerfuzz::Event::StartLevel>();
    FallThroughWatch watch(*m);
    // A second of normal standing must raise no alarm. It also leaves the floor's id in the watch,
    // without which the check after the push would be skipped.
    for (int i = 0; i < 60; ++i) {
        Engine::Loop::RunFrame(1.0f / 60.0f);
        ASSERT_TRUE(watch.Check(false)) << i;
    }
    ASSERT_TRUE(m->IsGrounded());
    m->GetComponent<Engine::Rigidbody>()->SetPosition({0, -2.5f, 0});  // below the floor, as a tunnel would leave it
    Engine::Loop::RunFrame(1.0f / 60.0f);
    // At y = -2.5 the centre is at -1.6 and the floor's underside at -0.2, so the ray meets the
    // floor after about 1.4, well within its reach of about 3.5.
    EXPECT_FALSE(watch.Check(false));
}

}  // namespace
