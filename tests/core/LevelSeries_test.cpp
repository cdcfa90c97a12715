// Level choice, session status and rewards of the level series, and the random helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <array>
#include <map>
#include <string>
#include <vector>
#include <memory>

#include "app/Composition.h"
#include "core/Configs.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/LevelConfig.h"
#include "core/LevelManager.h"
#include "core/RandUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Random.h"
#include "engine/io/PreferencesStore.h"
#include "engine/platform/AnalyticsSink.h"
#include "monetisation/AnalyticSaveData.h"
#include "progression/BattlePassManager.h"
#include "progression/SaveManager.h"
#include "progression/TimeManager.h"
#include "progression/EconomyManager.h"
#include "progression/PlayerManager.h"

namespace {

using Kerfuzz::Level::LevelConfig;
using Kerfuzz::Level::LevelManager;
using Kerfuzz::Level::SeriesLevelInfo;
using Kerfuzz::Level::TypeReward;
using Kerfuzz::Utils::RandUtils;
using Status = LevelManager::StatusSession;

// Every test runs on its own composition with an empty in-memory preference store, so counters,
// money and records start from nothing. The raw pointers borrow services owned by game_ and are
// valid only until TearDown.
class LevelSeriesTest : public ::testing::Test {
protected:
    // The order matters: the engine is reset first, and the time addresses and preference store
    // are in place before the composition is built. The catalogue is replaced last, once the
    // services exist.
    void SetUp() override {
        Kerfuzz::App::ResetEngine();
        // Nothing listens there: the time service falls back at once, with no name lookups.
        Kerfuzz::Configs::SetUrlTimeServers("http://127.0.0.1:1/api/timezone/Etc/UTC", "http://127.0.0.1:1/api/json/utc/now");
        Kerfuzz::App::Composition::Options o;
        // The process id keeps test processes running side by side out of each other's data
        // folder.
        o.dataDir = (std::filesystem::temp_directory_path() / ("kerfuzz_series_" + std::to_string(getpid()))).string();
        o.assetsDir = KERFUZZ_ASSETS_DIR;
        // The composition must not open a preference store itself, because the test opens one in
        // memory on the next line.
        o.openPreferences = false;
        Engine::PreferencesStore::Open(":memory:");
        game_ = std::make_unique<Kerfuzz::App::Composition>(o);
        lm_ = &game_->Get<LevelManager>();
        cfg_ = &game_->Get<LevelConfig>();
        places_ = &game_->Get<Kerfuzz::Player::PlayerManager>();
        economy_ = &game_->Get<Kerfuzz::Economy::EconomyManager>();
        bus_ = &game_->Get<EventManager>();
        // A small catalogue of our own: three stages, two levels at the first.
        cfg_->LevelSeriesInfos.clear();
        // The list order counts as well as the stages: a test below removes "c" by its index, 2.
        for (auto [id, stage] : std::vector<std::pair<std::string, int>>{{"a", 0}, {"b", 0}, {"c", 1}, {"d", 2}}) {
            SeriesLevelInfo s;
            s.IdLevel = id;
            s.NumberQueue = stage;
            cfg_->LevelSeriesInfos.push_back(s);
        }
        // A session is three wins long, one for each stage 0, 1 and 2.
        cfg_->CountLevelInSession = 3;
        // Each row holds an inclusive range of places, the base money, a random bonus range whose
        // upper end is excluded, and the battle pass experience. Place 1 falls in (1, 2) and earns
        // 70 plus 10 to 19 money and 20 experience. Places above 9 match no row.
        cfg_->LevelRewards = {{{0, 0}, 100, {10, 10}, 30}, {{1, 2}, 70, {10, 20}, 20}, {{3, 9}, 50, {0, 0}, 10}};
    }
    void TearDown() override { game_.reset(); }

    std::unique_ptr<Kerfuzz::App::Composition> game_;
    LevelManager* lm_ = nullptr;
    LevelConfig* cfg_ = nullptr;
    Kerfuzz::Player::PlayerManager* places_ = nullptr;
    Kerfuzz::Economy::EconomyManager* economy_ = nullptr;
    EventManager* bus_ = nullptr;
};

// The stored counter, taken modulo the number of candidates at the stage, chooses the level, and
// each start then adds one. Stage 0 has "a" and "b": 5 mod 2 gives index 1, "b", and 6 mod 2 gives
// index 0, "a".
TEST_F(LevelSeriesTest, StagesRotateThroughTheirCandidatesByTheStoredCounter) {
    LevelManager::SetStageCounter(0, 5);
    lm_->StartSession();
    EXPECT_EQ(lm_->CurLevel(), "b");  // index 5 mod 2
    EXPECT_EQ(LevelManager::StageCounter(0), 6);
    // A loss ends the session; without it the next StartSession would be refused as already
    // started.
    lm_->LoseLevel();
    lm_->StartSession();
    EXPECT_EQ(lm_->CurLevel(), "a");
    // Reading the key directly pins the name under which the counter is stored, which StageCounter
    // alone would not show.
    EXPECT_EQ(Engine::PreferencesStore::Instance().GetInt("level_0_temp"), 7);
}

TEST_F(LevelSeriesTest, StartsAreCountedInTheSavedRecordAndReported) {
    Engine::Platform::AnalyticsSink::ClearHistory();
    lm_->StartSession();
    // This must stay a reference to the live history: the checks after LoseLevel read the newly
    // added event through it.
    const auto& history = Engine::Platform::AnalyticsSink::History();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.back()["event"], "level_start");
    // An ordered JSON object compares its keys in sequence, so this checks the order of the
    // parameters as well as their values.
    EXPECT_EQ(history.back()["params"], (nlohmann::ordered_json{{"level_name", "series"}, {"level_count", 1}, {"level_random", 1}}));
    lm_->LoseLevel();
    EXPECT_EQ(history.back()["event"], "level_finish");
    EXPECT_EQ(history.back()["params"]["result"], "lose");
    // This is the second start, so the count becomes 2. A level named by the caller is recorded as
    // not random, unlike the series start above, which reported level_random as 1.
    lm_->StartLevel("a");
    auto& record = *game_->Get<Kerfuzz::Save::SaveManager>().GetSaveData<Kerfuzz::Save::AnalyticSaveData>();
    EXPECT_EQ(record.LevelCount(), 2);
    EXPECT_EQ(record.LastLevelRandom(), 0);
    // The record lives in the saved document, so a restart keeps the count.
    EXPECT_NE(Engine::PreferencesStore::Instance().GetString("SaveDatas").find("\\\"_levelCount\\\": 2"),
              std::string::npos);
}

TEST_F(LevelSeriesTest, AStageWithoutCandidatesDrawsAnySeriesLevel) {
    // Index 2 is "c", the only candidate of stage 1, so the first win leads to a stage with
    // nothing to choose from.
    cfg_->LevelSeriesInfos.erase(cfg_->LevelSeriesInfos.begin() + 2);  // no stage-1 level now
    std::map<std::string, int> seen;
    // Each round wins stage 0, notes the level drawn for stage 1 and loses to free the session for
    // the next round. With three equally likely levels, the chance that 200 draws miss one is
    // negligible.
    for (int i = 0; i < 200; ++i) {
        lm_->StartSession();
        // The place has to be set before WinLevel, which uses the current place for the level
        // being won.
        places_->SetPlace(0);
        lm_->WinLevel();
        ++seen[lm_->CurLevel()];
        lm_->LoseLevel();
    }
    EXPECT_EQ(seen.size(), 3u);  // a, b and d all come up, the last list entry included
}

TEST_F(LevelSeriesTest, AThreeLevelSessionIsWonOnTheThirdWinBeforeAnyRewardIsCredited) {
    std::vector<std::string> order;
    // The two subscriptions use different owners, this and &order, so each can be removed
    // separately at the end. Both write to one list, which shows the order in which the events
    // arrive.
    bus_->Subscribe<Kerfuzz::Event::SessionWinEvent>(this, [&] { order.push_back("win"); });
    bus_->Subscribe<Kerfuzz::Event::SoftMoneyUpdateEvent>(&order, [&] { order.push_back("soft"); });
    lm_->StartSession();
    EXPECT_FALSE(lm_->IsLastLevel());
    // The first two wins move the session on to the next stage without finishing it.
    for (int place : {0, 1}) {
        places_->SetPlace(place);
        lm_->WinLevel();
        EXPECT_EQ(lm_->_statusSession, Status::Progress);
    }
    EXPECT_TRUE(lm_->IsLastLevel());
    // Place 7 lies in the row (3, 9), whose bonus range (0, 0) adds nothing, so this level earns
    // exactly 50.
    places_->SetPlace(7);
    lm_->WinLevel();
    EXPECT_EQ(lm_->_statusSession, Status::Win);
    ASSERT_FALSE(order.empty());
    // Only the first event is checked: the win must be announced before the first change of money,
    // however many changes follow.
    EXPECT_EQ(order.front(), "win");
    const auto rewards = lm_->GetFinalRewards();
    ASSERT_EQ(rewards.size(), 3u);
    EXPECT_EQ(rewards[0].Rewards[0].Count, 110);  // (10, 10) adds exactly 10
    EXPECT_GE(rewards[1].Rewards[0].Count, 80);   // place 1 -> row (1,2): 70 + 10..19
    EXPECT_LE(rewards[1].Rewards[0].Count, 89);
    EXPECT_EQ(rewards[2].Rewards[0].Count, 50);
    // Each level's reward list has the money first and the battle pass experience second.
    EXPECT_EQ(rewards[1].Rewards[1].Type, TypeReward::BPExp);
    // The bonus is random, so the balance is compared with the rewards reported, not with a fixed
    // sum. It lies between 110 + 80 + 50 = 240 and 249.
    EXPECT_EQ(economy_->SoftMoney(), rewards[0].Rewards[0].Count + rewards[1].Rewards[0].Count + 50);
    EXPECT_EQ(game_->Get<Kerfuzz::BattlePass::BattlePassManager>().ExpCount(), 30 + 20 + 10);
    // The handlers capture the local list, while the bus lives until TearDown, so they must be
    // removed before the list goes out of scope.
    bus_->Unsubscribe<Kerfuzz::Event::SessionWinEvent>(this);
    bus_->Unsubscribe<Kerfuzz::Event::SoftMoneyUpdateEvent>(&order);
}

TEST_F(LevelSeriesTest, APlaceBeyondEveryRowEarnsNothingForThatLevelOnly) {
    lm_->StartSession();
    // The last row ends at place 9, so 40 matches none. The win still counts and the session goes
    // on.
    places_->SetPlace(40);
    lm_->WinLevel();
    places_->SetPlace(0);
    lm_->WinLevel();
    // The loss finishes the session, which GetFinalRewards requires. Only the second win has a
    // reward: the unmatched place leaves no empty entry, and the lost level adds none.
    lm_->LoseLevel();
    const auto rewards = lm_->GetFinalRewards();
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].Rewards[0].Count, 110);
}

TEST_F(LevelSeriesTest, LosingTheFirstLevelCreditsNothingAndShowsTheLosePictures) {
    lm_->StartSession();
    lm_->LoseLevel();
    EXPECT_TRUE(lm_->GetFinalRewards().empty());
    EXPECT_EQ(economy_->SoftMoney(), 0);
    // The lose pictures come from the configuration as a pair and do not depend on which level was
    // lost.
    auto fall = lm_->GetLevelFallLevel();
    ASSERT_TRUE(fall.has_value());
    EXPECT_EQ(fall->Icon, cfg_->LoseIcon);
    EXPECT_EQ(fall->Back, cfg_->LoseBack);
}

// The result window's pictures: one icon and background per won level, the background by the place
// taken (or by win alone), the last background standing in for a missing one.
TEST_F(LevelSeriesTest, ImagesOfTheWonLevelsFollowThePlacesAndTheAwardType) {
    using Kerfuzz::Level::CommonLevelInfo;
    using Kerfuzz::Level::TypeAwards;
    // The value 5 stands for an award type the code does not support, to reach the error branch.
    const auto placeAward = TypeAwards::Place, winLose = TypeAwards::WinLose, unknown = static_cast<TypeAwards>(5);
    struct Case {
        std::vector<std::string> backs;  // IconBackPlaces
        std::array<TypeAwards, 3> types;  // of the levels of stages 0, 1 and 2
        std::array<int, 3> places;
        std::vector<std::string> expected;
        const char* error;  // logged once, or null
    };
    // With place awards, the place is an index into the backgrounds, held at the last one: place 7
    // of three gives "bronze", and places 2 and 7 of two give "silver". WinLose takes the first
    // background whatever the place. An unsupported type also takes the first, and logs an error.
    const Case cases[] = {
        {{"gold", "silver", "bronze"}, {placeAward, placeAward, placeAward}, {0, 1, 2}, {"gold", "silver", "bronze"}, nullptr},
        {{"gold", "silver", "bronze"}, {placeAward, placeAward, placeAward}, {7, 1, 0}, {"bronze", "silver", "gold"}, nullptr},
        {{"gold", "silver"}, {placeAward, placeAward, placeAward}, {2, 7, 1}, {"silver", "silver", "silver"}, nullptr},
        {{"gold", "silver", "bronze"}, {winLose, winLose, placeAward}, {2, 7, 1}, {"gold", "gold", "silver"}, nullptr},
        {{"gold", "silver", "bronze"}, {unknown, placeAward, placeAward}, {1, 1, 1}, {"gold", "silver", "silver"},
         "TypeAward isn't support!!!"},
    };
    for (const Case& c : cases) {
        cfg_->IconBackPlaces = c.backs;
        cfg_->CommonLevelInfos.clear();
        for (auto [id, stage] : std::vector<std::pair<std::string, int>>{{"a", 0}, {"b", 0}, {"c", 1}, {"d", 2}}) {
            CommonLevelInfo info;
            info.IdLevel = id;
            info.Icon = "icon_" + id;
            // Levels "a" and "b" share the type of stage 0, so it makes no difference which one
            // the stage counter picks.
            info.TypeAwards = c.types[static_cast<size_t>(stage)];
            cfg_->CommonLevelInfos.push_back(info);
        }
        // A new capture for each case keeps the error counts from adding up across cases.
        Engine::ScopedLogCapture log;
        lm_->StartSession();
        std::vector<std::string> icons;
        for (int place : c.places) {
            // The icon is noted before WinLevel, because a win that is not the last moves CurLevel
            // on to the next stage.
            icons.push_back("icon_" + lm_->CurLevel());
            places_->SetPlace(place);
            lm_->WinLevel();
        }
        const auto images = lm_->GetImagesLevel();
        std::vector<std::string> shownIcons, shownBacks;
        for (const auto& image : images) {
            shownIcons.push_back(image.Icon);
            shownBacks.push_back(image.Back);
        }
        EXPECT_EQ(shownIcons, icons);
        EXPECT_EQ(shownBacks, c.expected) << c.places[0] << c.places[1] << c.places[2];
        // The first count rules out other errors; the one below checks that the single error has
        // the expected text.
        EXPECT_EQ(log->CountLevel(Engine::LogLevel::Error), c.error ? 1 : 0);
        if (c.error) {
            EXPECT_EQ(log->Count(Engine::LogLevel::Error, c.error), 1);
        }
    }

    // A won level the catalogue doesn't know is left out, with one error.
    lm_->StartSession();
    for (int i = 0; i < 3; ++i) {
        places_->SetPlace(0);
        lm_->WinLevel();
    }
    // The session is already won, so only the lookup of the pictures is affected, not the choice
    // of levels.
    cfg_->CommonLevelInfos.erase(cfg_->CommonLevelInfos.begin() + 2);  // "c", the level of stage 1
    Engine::ScopedLogCapture log;
    const auto images = lm_->GetImagesLevel();
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[1].Icon, "icon_d");
    // The count goes by text because stage 0 still has the unsupported award type of the last
    // case, whose error must not be mixed in.
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "Level Info isn't find!!!"), 1);
}

TEST_F(LevelSeriesTest, FaultsAreLoggedAndChangeNothing) {
    Engine::ScopedLogCapture log;
    EXPECT_TRUE(lm_->GetFinalRewards().empty());
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "Session isn't start!!!"));
    lm_->StartSession();
    // The second start is refused and the running session stays as it was, which is why the
    // rewards below are reported as not finished.
    lm_->StartSession();
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "Session has already started!!!"));
    EXPECT_TRUE(lm_->GetFinalRewards().empty());
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "Session isn't finish!!!"));
    // The lookup searches only the list of the given mode. The fixture puts "a" in the series
    // list, so the solo lookup finds nothing.
    EXPECT_EQ(cfg_->GetSpecificInfo("a", Kerfuzz::Game::GameMode::SoloMap), nullptr);
    EXPECT_NE(cfg_->GetSpecificInfo("a", Kerfuzz::Game::GameMode::Series), nullptr);
    cfg_->GetSpecificInfo("a", static_cast<Kerfuzz::Game::GameMode>(7));
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "7 is unknow game mode!!!"));
}

// Equal bounds return that value without an error. Reversed bounds return the first argument and
// log one error each, so exactly two are expected from the three calls.
TEST(RandUtilsTest, RangesAndTheirErrors) {
    Engine::ScopedLogCapture log;
    EXPECT_EQ(RandUtils::Range(5, 5), 5);
    EXPECT_EQ(RandUtils::Range(5, 3), 5);
    EXPECT_EQ(RandUtils::Range(2.0f, 1.0f), 2.0f);
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "RandUtils: min more max!!!"), 2);
    for (int i = 0; i < 1000; ++i) {
        // The upper bound of the integer range is excluded: 0, 1 and 2 can come up, 3 cannot.
        const int v = RandUtils::Range(0, 3);
        ASSERT_TRUE(v >= 0 && v < 3);
    }
    // The second argument is the last index to add, inclusive: 1 + 2 = 3. An index past the end
    // adds the whole list.
    EXPECT_FLOAT_EQ(RandUtils::SumValues({1, 2, 3}, 1), 3.0f);
    EXPECT_FLOAT_EQ(RandUtils::SumValues({1, 2, 3}, 9), 6.0f);
}

TEST(RandUtilsTest, RandomObjectIsUniformOverTheWholeList) {
    Engine::ScopedLogCapture log;
    EXPECT_EQ(RandUtils::GetRandomObject(std::vector<int>{}), nullptr);
    // A null pointer gives the compiler nothing to deduce the element type from, so it is named
    // here.
    EXPECT_EQ(RandUtils::GetRandomObject<int>(nullptr), nullptr);
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "List is null or empty!!!"), 2);
    const std::vector<int> two{1, 2};
    // Indexed by the drawn value, 1 or 2, so slot 0 stays unused.
    int seen[3] = {};
    // About 200 draws of each value are expected with a standard deviation of 10, so the limit of
    // 120 leaves ample room for chance.
    for (int i = 0; i < 400; ++i) ++seen[*RandUtils::GetRandomObject(two)];
    EXPECT_GT(seen[1], 120);
    EXPECT_GT(seen[2], 120);  // the last element comes up too
}

TEST(RandUtilsTest, WeightedDrawPicksByCumulativeWeight) {
    const std::vector<char> values{'a', 'b', 'c'};
    const std::vector<float> weights{50, 30, 20};
    std::map<char, int> count;
    // The fixed seed makes the draws repeatable. The weights add up to 100, so 10000 draws should
    // give about 5000, 3000 and 2000.
    Engine::Random::InitState(42);
    for (int i = 0; i < 10000; ++i) ++count[*RandUtils::GetRandomValueWithWeight(values, weights)];
    EXPECT_NEAR(count['a'], 5000, 300);
    EXPECT_NEAR(count['b'], 3000, 300);
    EXPECT_NEAR(count['c'], 2000, 300);
    // All weights zero: uniform over every value, the last included.
    std::map<char, int> zero;
    for (int i = 0; i < 3000; ++i) ++zero[*RandUtils::GetRandomValueWithWeight(values, {0, 0, 0})];
    EXPECT_EQ(zero.size(), 3u);
    // An even split gives about 1000 each; 800 is far enough below that to allow for chance.
    EXPECT_GT(zero['c'], 800);
}

}  // namespace

namespace {

// The trusted time steps back when it is established again (here: the device clock after the frames
// had run it ahead); a level that spans the step still lasts zero seconds or more.
TEST_F(LevelSeriesTest, ALevelDurationIsNeverNegativeWhenTheTrustedTimeStepsBack) {
    auto& time = game_->Get<Kerfuzz::TimeUtils::TimeManager>();
    // The clock must be established first, or there would be no trusted time to run ahead.
    ASSERT_TRUE(Engine::Loop::RunUntil([&] { return time.IsTimeValidate(); }, 100000));
    Engine::Loop::RunFrames(50, 0.1f);  // five seconds of frames in a moment of wall time
    Engine::Platform::AnalyticsSink::ClearHistory();
    lm_->StartSession();
    // Taken after the level has started, this marks the time that the refreshed clock must fall
    // below.
    const Engine::DateTime ahead = time.GetDateTime();
    time.Refresh();
    ASSERT_TRUE(Engine::Loop::RunUntil([&] { return time.GetDateTime() < ahead; }, 100000));
    // The level started on the old clock and ends on the earlier one, so the plain difference
    // would be negative; the reported time is held at zero.
    lm_->LoseLevel();
    const auto& history = Engine::Platform::AnalyticsSink::History();
    ASSERT_FALSE(history.empty());
    ASSERT_EQ(history.back()["event"], "level_finish");
    EXPECT_EQ(history.back()["params"]["time"], 0);
}

}  // namespace
