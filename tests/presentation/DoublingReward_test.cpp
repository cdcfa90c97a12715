// The doubled session reward: free first, then by advertisement; the multiplier on offer is the one
// paid; the stored record; settings whose list runs short.
#include "monetisation/DoublingRewardManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/Composition.h"
#include "core/Configs.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/io/PreferencesStore.h"
#include "monetisation/DoublingRewardConfig.h"
#include "monetisation/DoublingRewardSaveData.h"
#include "progression/SaveManager.h"

namespace {

using Kerfuzz::DoublingReward::DoublingRewardConfig;
using Kerfuzz::DoublingReward::DoublingRewardManager;

// Each test starts the whole game on an empty data folder and drives the doubling manager
// directly. Tests overwrite the live settings and the saved record through the references returned
// by config() and record(), and granted_ counts the rewards announced on the event bus.
class DoublingRewardTest : public ::testing::Test {
protected:
    void SetUp() override {
        Kerfuzz::App::ResetEngine();
        Kerfuzz::Configs::SetUrlTimeServers("http://127.0.0.1:1/a", "http://127.0.0.1:1/b");
        dir_ = std::filesystem::temp_directory_path() / ("kerfuzz_doubling_" + std::to_string(getpid()));
        // A folder left by an earlier run with the same process id could hold a record whose free
        // use is already spent.
        std::filesystem::remove_all(dir_);
        Kerfuzz::App::Composition::Options o;
        o.dataDir = dir_.string();
        o.assetsDir = KERFUZZ_ASSETS_DIR;
        game_ = std::make_unique<Kerfuzz::App::Composition>(o);
        bus().Subscribe<Kerfuzz::Event::DoublingRewardEvent>(this, [this] { ++granted_; });
    }
    void TearDown() override {
        // Must come before the game is released, since bus() reaches the event manager through it.
        bus().Unsubscribe<Kerfuzz::Event::DoublingRewardEvent>(this);
        game_.reset();
        Engine::PreferencesStore::Open(":memory:");
        std::filesystem::remove_all(dir_);
    }
    EventManager& bus() { return game_->Get<EventManager>(); }
    DoublingRewardManager& doubling() { return game_->Get<DoublingRewardManager>(); }
    DoublingRewardConfig& config() { return game_->Get<DoublingRewardConfig>(); }
    Kerfuzz::Save::DoublingRewardSaveData& record() {
        return *game_->Get<Kerfuzz::Save::SaveManager>().GetSaveData<Kerfuzz::Save::DoublingRewardSaveData>();
    }

    std::filesystem::path dir_;
    std::unique_ptr<Kerfuzz::App::Composition> game_;
    int granted_ = 0;
};

// Showing the reward only announces it; ModifierUse() is the step that returns the multiplier and
// spends the free use. Here it returns the base 2, after which the offer moves to 3, the first
// entry of the list.
TEST_F(DoublingRewardTest, TheFirstIsFreeAndPaysWhatItShowedTheNextNeedsAnAd) {
    config() = {.BaseModifier = 2, .Modifiers = {3, 4}, .CountRefusals = 5};
    ASSERT_TRUE(doubling().IsFree());
    EXPECT_EQ(doubling().GetModifiers(), 2);
    doubling().ShowRewardAd();
    EXPECT_EQ(granted_, 1);
    EXPECT_TRUE(doubling().IsFree());  // nothing changes until the doubling is taken
    EXPECT_EQ(doubling().ModifierUse(), 2);
    EXPECT_FALSE(doubling().IsFree());
    EXPECT_EQ(doubling().GetModifiers(), 3);
    // Stored at once.
    const std::string doc = Engine::PreferencesStore::Instance().GetString("SaveDatas") +
                            Engine::PreferencesStore::Instance().GetString("LocalSaveDatas");
    // The quotes are searched for in escaped form because the record is JSON text held as a string
    // inside another JSON document. Both stored documents are joined, so the test doesn't depend
    // on which one holds the record.
    EXPECT_NE(doc.find("\\\"FreeUse\\\": false"), std::string::npos) << doc;
    // No rewarded ad is ready: the second doubling does nothing.
    EXPECT_FALSE(doubling().IsRewardShowReady());
    doubling().ShowRewardAd();
    EXPECT_EQ(granted_, 1);
}

TEST_F(DoublingRewardTest, SettingsThatCannotStepMakeEveryDoublingFreeAtTheBaseMultiplier) {
    // Two settings that give no step to take: an empty list has no next multiplier, and a refusal
    // count of 0 gives no step length.
    for (const DoublingRewardConfig& c : {DoublingRewardConfig{.BaseModifier = 3, .Modifiers = {}, .CountRefusals = 5},
                                          DoublingRewardConfig{.BaseModifier = 3, .Modifiers = {5}, .CountRefusals = 0}}) {
        config() = c;
        // Restored for each case, so the second doesn't depend on what the first left in the
        // record.
        record().FreeUse = true;
        EXPECT_EQ(doubling().ModifierUse(), 3);
        EXPECT_TRUE(doubling().IsFree());
        EXPECT_EQ(doubling().GetModifiers(), 3);
    }
}

TEST_F(DoublingRewardTest, RefusalsPastTheEndOfTheListKeepTheLastMultiplier) {
    config() = {.BaseModifier = 2, .Modifiers = {3, 4}, .CountRefusals = 2};
    record().FreeUse = false;
    // The pairs follow a step every two refusals: 0 and 1 give the first entry, 3, while 2 and 3
    // give the second, 4. Forty refusals would be step 20, far past the two entries, and stay at
    // 4.
    for (auto [refusals, expected] : {std::pair{0, 3}, {1, 3}, {2, 4}, {3, 4}, {40, 4}}) {
        record().CountRefusals = refusals;
        EXPECT_EQ(doubling().GetModifiers(), expected) << refusals;
    }
}

}  // namespace
