// The race courses as the game loads them: what a race needs is in place (start positions on the
// floor, ordered checkpoints with spawn points, drop triggers under the gaps, bot clouds along the
// way, a navigable path to the finish), and the bots alone run each course to its end while the
// player stands still.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "app/Composition.h"
#include "characters/BotController.h"
#include "characters/BotPointsCloud.h"
#include "characters/ICharacter.h"
#include "core/Configs.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/PreferencesStore.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "levels/Cannon.h"
#include "levels/Checkpoint.h"
#include "levels/CheckpointController.h"
#include "levels/DropTrigger.h"
#include "levels/race/FinishLine.h"
#include "levels/race/RaceLevelController.h"

namespace {

using Kerfuzz::Game::GameManager;

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer by this macro and Clang by __has_feature. The feature is asked
// for in a nested condition because a preprocessor without __has_feature could not parse the call.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The walkable floor; moving obstacles live on a layer of their own.
constexpr int32_t kCourseLayer = 1 << 0;

struct Course {
    const char* id;
    const char* scene;
};
constexpr Course kCourses[] = {{"race_meadow", "Level_RaceMeadow"}, {"race_slopes", "Level_RaceSlopes"},
                               {"race_orchard", "Level_RaceOrchard"}};

// Holds a whole game for one course at a time. The tests call TearDown and SetUp themselves
// between courses, so the two must work in turn any number of times on the same object.
class RaceCoursesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Kerfuzz::App::ResetEngine();
        // Keeps the time lookups on this machine, so the test does not depend on an outside
        // network. It is set before the game is built.
        Kerfuzz::Configs::SetUrlTimeServers("http://127.0.0.1:1/api/timezone/Etc/UTC", "http://127.0.0.1:1/api/json/utc/now");
        // The test name and process id keep runs side by side apart; the removal below clears what
        // an earlier process with the same id may have left.
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("kerfuzz_courses_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                    std::to_string(getpid()));
        std::filesystem::remove_all(dataDir_);
        Kerfuzz::App::Composition::Options o;
        o.dataDir = dataDir_.string();
        o.assetsDir = KERFUZZ_ASSETS_DIR;
        o.generatedDir = KERFUZZ_GENERATED_DIR;
        game_ = std::make_unique<Kerfuzz::App::Composition>(o);
        ASSERT_TRUE(game_->LoadMainScene());
        gm_ = &game_->Get<GameManager>();
        bus_ = &game_->Get<EventManager>();
        // Both events are stamped in game time, so the race lengths below do not depend on how
        // fast the machine runs.
        bus_->Subscribe<Kerfuzz::Event::FinishLevel>(this, [this] { finishedAt_ = Engine::Time::time(); });
        bus_->Subscribe<Kerfuzz::Event::StartLevel>(this, [this] { startedAt_ = Engine::Time::time(); });
    }
    void TearDown() override {
        // The bus goes with the game, so the handlers, which write into this object, are taken off
        // first.
        bus_->Unsubscribe<Kerfuzz::Event::FinishLevel>(this);
        bus_->Unsubscribe<Kerfuzz::Event::StartLevel>(this);
        game_.reset();
        Engine::PreferencesStore::Open(":memory:");
        std::filesystem::remove_all(dataDir_);
    }
    static bool RunUntil(const std::function<bool()>& cond, float seconds) {
        // The condition is evaluated again after the loop, so it has to give the same answer when
        // asked twice in one frame.
        for (int i = 0; i < static_cast<int>(seconds * 60) && !cond(); ++i) Engine::Loop::RunFrame(1.0f / 60);
        return cond();
    }
    template <class T>
    static std::vector<T*> All() {
        // Takes several components of one object as well. The pointers belong to the current game
        // and are worthless after the next TearDown.
        std::vector<T*> out;
        for (Engine::GameObject* go : Engine::World::Get().AllObjects())
            if (!go->IsDestroyed())
                for (T* c : go->GetComponents<T>()) out.push_back(c);
        return out;
    }
    /// Loads the course as a session does and waits until it is set up.
    Kerfuzz::Level::RaceLevelController* Load(const Course& c) {
        gm_->SetGameMode(Kerfuzz::Game::GameMode::Series);
        gm_->StartLevel(c.id);
        if (!RunUntil([&] { return gm_->IsLevelLoadComplete(); }, 30)) return nullptr;
        auto races = All<Kerfuzz::Level::RaceLevelController>();
        // Null stands for a load that ran out of its 30 s of game time as well as for a scene
        // without exactly one race controller.
        return races.size() == 1 ? races.front() : nullptr;
    }
    /// The segment map the course generator writes beside the objects.
    static nlohmann::json Segments(const Course& c) {
        std::ifstream in(Engine::Paths::GeneratedRoot() + "/scenes/" + c.scene + ".json");
        return nlohmann::json::parse(in).at("segments");
    }
    static bool FloorBelow(const glm::vec3& p) {
        // The ray starts half a unit above the point and is one unit long, so floor up to half a
        // unit above or below it counts. Triggers are ignored, or a drop trigger could pass for
        // floor.
        return Engine::Physics::Raycast(p + glm::vec3(0, 0.5f, 0), {0, -1, 0}, 1.0f, Engine::LayerMask::DefaultRaycastLayers,
                                        Engine::QueryTriggerInteraction::Ignore);
    }

    std::filesystem::path dataDir_;
    std::unique_ptr<Kerfuzz::App::Composition> game_;
    GameManager* gm_ = nullptr;
    EventManager* bus_ = nullptr;
    // Negative means that the event has not come yet.
    float startedAt_ = -1, finishedAt_ = -1;
};

TEST_F(RaceCoursesTest, EveryCourseHoldsWhatARaceNeeds) {
    int cannons = 0;
    for (const Course& c : kCourses) {
        SCOPED_TRACE(c.id);
        // The framework has already run SetUp once, so the first round drops an unused game. In
        // return every course starts from a fresh engine, and the framework's own TearDown ends
        // the last one.
        TearDown();
        SetUp();
        // Opened after SetUp, so only what is logged from the course's loading onwards is looked
        // at.
        Engine::ScopedLogCapture log;
        auto* race = Load(c);
        ASSERT_NE(race, nullptr);
        // Nothing in the scene data is unknown or unresolved.
        for (const auto& e : log->Entries())
            EXPECT_FALSE(e.level == Engine::LogLevel::Error && e.message.find(c.scene) != std::string::npos) << e.message;

        ASSERT_GE(race->StartPositions.size(), 60u);
        for (const auto& p : race->StartPositions) EXPECT_TRUE(FloorBelow(p.Position()));
        ASSERT_NE(race->FinishLine, nullptr);
        const glm::vec3 finish = race->FinishLine->transform().position();

        auto controllers = All<Kerfuzz::Level::Checkpoint::CheckpointController>();
        ASSERT_EQ(controllers.size(), 1u);
        const auto& infos = controllers[0]->CheckpointInfos;
        ASSERT_GE(infos.size(), 4u);
        // Lower than any course position, so the first checkpoint always passes the order check.
        float lastX = -1e9f;
        for (const auto& info : infos) {
            ASSERT_NE(info.Checkpoint, nullptr);
            const float x = info.Checkpoint->transform().position().x;
            EXPECT_GT(x, lastX);  // in course order
            EXPECT_LT(x, finish.x);
            lastX = x;
            ASSERT_FALSE(info.SpamPoints.empty());
            for (const auto& p : info.SpamPoints) EXPECT_TRUE(FloorBelow(p.Position()));
        }

        // Under every gap a drop trigger; along the walkable course a bot cloud everywhere.
        std::vector<std::pair<float, float>> gaps;
        for (const auto& s : Segments(c))
            if (s["type"] == "gap" || s["type"] == "bridges") {
                gaps.push_back({s["from"].get<float>(), s["to"].get<float>()});
                // Three lanes across the course, so a trigger that covers only the middle is
                // caught.
                for (float z : {-4.0f, 0.0f, 4.0f}) {
                    bool drop = false;
                    // Over the middle of the gap, one unit above its height. For a gap from 40 to
                    // 46 at height 2 the ray goes from (43, 3) down to -9.
                    const glm::vec3 above((gaps.back().first + gaps.back().second) / 2, s["y"].get<float>() + 1, z);
                    // Takes all hits and not just the nearest, since something solid such as a
                    // bridge may lie above the trigger, and asks for triggers explicitly.
                    for (const auto& hit : Engine::Physics::RaycastAll(above, {0, -1, 0}, 12.0f, Engine::LayerMask::DefaultRaycastLayers,
                                                                       Engine::QueryTriggerInteraction::Collide))
                        drop |= hit.collider->GetComponent<Kerfuzz::Level::Checkpoint::DropTrigger>() != nullptr;
                    EXPECT_TRUE(drop) << "gap at " << above.x << ", " << z;
                }
            }
        int uncovered = 0;
        for (float x = 1.0f; x < finish.x; x += 1.0f) {
            bool inGap = false;
            // Half a unit of margin at both ends: a gap from 40 to 46 leaves out the samples at 40
            // to 46 themselves.
            for (auto [a, b] : gaps) inGap |= x > a - 0.5f && x < b + 0.5f;
            if (inGap) continue;
            Engine::RaycastHit floor;
            // Finds the floor height along the centre line. Only the course layer counts, so an
            // obstacle that happens to be passing is not taken for floor, and samples with no
            // floor are skipped.
            if (!Engine::Physics::Raycast({x, 30, 0}, {0, -1, 0}, floor, 60.0f, kCourseLayer,
                                          Engine::QueryTriggerInteraction::Ignore))
                continue;
            bool cloud = false;
            // A small sphere one unit above the floor, about where a bot's body is, must touch a
            // cloud; clouds are looked for among triggers too.
            for (Engine::Collider* col : Engine::Physics::OverlapSphere(floor.point + glm::vec3(0, 1, 0), 0.1f,
                                                                        Engine::LayerMask::DefaultRaycastLayers,
                                                                        Engine::QueryTriggerInteraction::Collide))
                cloud |= col->GetComponent<Kerfuzz::Character::BotPointsCloud>() != nullptr;
            // Adds one for a sample without a cloud, so the check after the loop reports how many
            // are bare.
            uncovered += !cloud;
        }
        EXPECT_EQ(uncovered, 0);

        // The mesh leads from the start over every gap to the finish.
        Engine::NavMeshPath path;
        // The target lies three units past the line, so the path has to lead across it. The status
        // is checked as well as the return value, so a path that stops short does not pass.
        ASSERT_TRUE(Engine::NavMesh::CalculatePath(race->StartPositions.front().Position(), finish + glm::vec3(3, 0, 0),
                                                   Engine::NavMesh::AllAreas, path));
        EXPECT_EQ(path.status, Engine::NavMeshPathStatus::PathComplete);
        cannons += static_cast<int>(All<Cannon>().size());
    }
    // Counted over all the courses together: a single course may have none.
    EXPECT_GT(cannons, 0);
}

TEST_F(RaceCoursesTest, BotsAloneRunEveryCourseToItsEnd) {
    // Sanitised builds run many times slower: there the bots only have to get well under way.
    const float budget = kSanitized ? 30.0f : 240.0f;
    for (const Course& c : kCourses) {
        SCOPED_TRACE(c.id);
        TearDown();
        SetUp();
        // The fields outlive the game that set them. Without this reset the second course would
        // find the first one's start time and stop waiting at once.
        startedAt_ = finishedAt_ = -1;
        auto* race = Load(c);
        ASSERT_NE(race, nullptr);
        gm_->InfoWindowShow();
        // The start stamp is the zero point for all race times below, so the run cannot go on
        // without it.
        ASSERT_TRUE(RunUntil([&] { return startedAt_ >= 0; }, 10));
        float first = -1;
        // The result is not used: running out of budget is expected in sanitised builds, and in
        // others the check on finishedAt_ below reports it with the number of finishers.
        RunUntil([&] {
            // Runs after each frame, and the test on first keeps the earliest crossing from being
            // overwritten by later ones.
            if (first < 0 && race->PlayerFinishes() > 0) first = Engine::Time::time() - startedAt_;
            return finishedAt_ >= 0;
        }, budget);
        if (kSanitized) {
            // The furthest bot along x stands for the field's progress; the finish checks are then
            // skipped for this course.
            float ahead = 0;
            for (auto* bot : All<Kerfuzz::Character::BotController>()) ahead = std::max(ahead, bot->transform().position().x);
            EXPECT_GT(ahead, 100.0f);
            continue;
        }
        ASSERT_GE(finishedAt_, 0) << race->PlayerFinishes() << " of " << race->MaxPlayerPass() << " crossed";
        EXPECT_EQ(race->PlayerFinishes(), race->MaxPlayerPass());  // the player never moved
        std::printf("%s: first bot in %.0f s, the %dth in %.0f s\n", c.id, first, race->MaxPlayerPass(), finishedAt_ - startedAt_);
        // The leading bots run it as a good player would, in a minute or two, with no short cut; the
        // field needs no more than twice that to fill the qualifying places.
        EXPECT_GT(first, 60.0f);
        EXPECT_LT(first, 120.0f);
        // A leader at 80 s gives the field until 160 s. As the leader may take at most 120 s, the
        // limit stays within the 240 s budget.
        EXPECT_LT(finishedAt_ - startedAt_, 2.0f * first);
    }
}

}  // namespace
