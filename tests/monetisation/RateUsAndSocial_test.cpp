// The rate-us prompt's counting, decisions and store page; the social component and its one activation.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/Composition.h"
#include "core/Configs.h"
#include "core/DeploymentSettings.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/io/PreferencesStore.h"
#include "engine/platform/AnalyticsSink.h"
#include "engine/platform/SocialSdk.h"
#include "engine/platform/UrlOpener.h"
#include "monetisation/AnalyticDataManager.h"
#include "monetisation/FacebookWrapper.h"
#include "monetisation/RateUsConfig.h"
#include "monetisation/RateUsManager.h"
#include "monetisation/RateUsOnlineConfig.h"
#include "monetisation/ConfigLoader.h"
#include "progression/SaveManager.h"
#include "progression/TimeManager.h"

namespace Kerfuzz {
namespace {

using Engine::Platform::AnalyticsSink;

// Runs the prompt on a small container holding just the services it needs, instead of the whole
// game. Start() throws that container away and builds another over the same preferences store,
// which is how a test imitates a restart. The decision count lives in the fixture, so it carries
// on across restarts.
class RateUsTest : public ::testing::Test {
protected:
    void SetUp() override {
        App::ResetEngine();
        // Opened here and not in Start(), because the saved state has to outlive a simulated
        // restart.
        Engine::PreferencesStore::Open(":memory:");
        Configs::SetUrlTimeServers("http://127.0.0.1:1/a/b", "http://127.0.0.1:1/c/d");
        AnalyticsSink::ClearHistory();
        Start();
    }
    void TearDown() override {
        // The services go before the engine state beneath them is reset.
        c_.reset();
        App::ResetEngine();
        DeploymentSettings::Reset();
    }
    void Start() {
        // Released first: assigning straight over it would build the new container while the old
        // services were still alive.
        c_.reset();
        c_ = std::make_unique<Engine::Container>();
        c_->BindSingle<EventManager>();
        c_->BindSingle<Save::SaveManager>();
        c_->BindSingle<TimeUtils::TimeManager>();
        c_->BindSingle<Analytics::AnalyticDataManager>();
        // The values are two wins and a 3 s cool-down, small enough for a test to cross both in a
        // few frames.
        c_->BindInstance<RateUs::RateUsConfig>(std::make_shared<RateUs::RateUsConfig>(RateUs::RateUsConfig{2, 3}));
        c_->BindSingle<RateUs::RateUsManager>();
        c_->Build();
        rate_ = &c_->Resolve<RateUs::RateUsManager>();
        c_->Resolve<EventManager>().Subscribe<Event::RateUsDecisionEvent>(this, [this] { ++decisions_; });
        // The time services refuse at once; the device clock then serves, over real sockets.
        auto& time = c_->Resolve<TimeUtils::TimeManager>();
        const auto start = std::chrono::steady_clock::now();
        // Bounded by real time, ten seconds, because sockets answer in real time however fast the
        // frames run. The short sleep keeps the loop from spinning while it waits.
        while (!time.IsTimeValidate() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
            Engine::Loop::RunFrame(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(time.IsTimeValidate());
    }
    void Finish(bool win) { c_->Resolve<EventManager>().Send(Event::FinishLevel{win}); }
    // Collects results in sending order and checks the reason of each line on the way. In these
    // tests Cancel reports 1, Close reports 0 and OpenPage reports 5.
    std::vector<int> RateResults() const {
        std::vector<int> out;
        for (const auto& l : AnalyticsSink::History())
            if (l["event"] == "rate_us") {
                EXPECT_EQ(l["params"]["show_reason"], "new_player");
                out.push_back(l["params"]["rate_result"]);
            }
        return out;
    }

    std::unique_ptr<Engine::Container> c_;
    RateUs::RateUsManager* rate_ = nullptr;
    int decisions_ = 0;
};

TEST_F(RateUsTest, WinsMakeThePromptDueAndADeclineWaitsOutTheCooldown) {
    Finish(true);
    Finish(false);
    // One win and one loss so far. The next win makes the prompt due, so a loss neither counts nor
    // resets the count.
    EXPECT_FALSE(rate_->IsNeedShow());
    Finish(true);
    EXPECT_TRUE(rate_->IsNeedShow());

    rate_->Cancel();
    EXPECT_FALSE(rate_->IsNeedShow());
    EXPECT_EQ(decisions_, 1);
    Finish(true);
    Finish(true);
    EXPECT_EQ(rate_->CountedLevels(), 0) << "wins inside the cool-down don't count";
    // Four seconds of frames, just past the 3 s cool-down. Counting then begins from zero, so two
    // more wins are needed.
    Engine::Loop::RunFrames(4 * 60);
    Finish(true);
    Finish(true);
    EXPECT_TRUE(rate_->IsNeedShow());
    rate_->Close();
    EXPECT_EQ(RateResults(), (std::vector<int>{1, 0}));
    EXPECT_FALSE(rate_->IsRateUsHide());
}

TEST_F(RateUsTest, AcceptingOpensTheStorePageAndEndsThePromptForGood) {
    ASSERT_TRUE(DeploymentSettings::Set("StorePageUrl", "https://store.example.org/app/kerfuzz"));
    Finish(true);
    Finish(true);
    rate_->OpenPage();
    EXPECT_EQ(Engine::Platform::UrlOpener::LastOpened(), "https://store.example.org/app/kerfuzz");
    EXPECT_TRUE(rate_->IsRateUsHide());
    EXPECT_EQ(RateResults(), std::vector<int>{5});
    Start();  // after a restart nothing is counted any more
    Finish(true);
    Finish(true);
    EXPECT_FALSE(rate_->IsNeedShow());
    EXPECT_TRUE(rate_->IsRateUsHide());
}

TEST_F(RateUsTest, OnlineValuesReplaceOnlyWhatTheSheetGave) {
    // The row leaves Count_Level blank and gives 60 for Cooldown, so the win count stays at 2
    // while the cool-down goes from 3 to 60. The event carries only a pointer to this object,
    // which must therefore outlive the Send.
    const RateUs::RateUsOnlineConfig sheet(ConfigLoader::ParseConfig("id,Count_Level,Cooldown\n1,,60\n").at(0));
    RateUsConfigsLoadedEvent e{true, &sheet};
    c_->Resolve<EventManager>().Send(e);
    EXPECT_EQ(rate_->Config().Cooldown, 60.0f);
    EXPECT_EQ(rate_->Config().CountLevel, 2);
}

TEST(UrlOpenerTest, OnlyWebAndStoreAddressesOpen) {
    // Covers a local file scheme, a space inside the address, a leading dash that a command could
    // take for an option, and a line break.
    for (const char* bad : {"file:///etc/passwd", "https://a.example/x y", "-h", "https://a.example/\n;rm", ""})
        EXPECT_FALSE(Engine::Platform::UrlOpener::IsOpenable(bad)) << bad;
    EXPECT_TRUE(Engine::Platform::UrlOpener::IsOpenable("market://details?id=com.kerfuzz.game"));
    EXPECT_FALSE(Engine::Platform::UrlOpener::LaunchEnabled()) << "tests never launch a browser";
}

TEST(SocialTest, OneComponentAndOneActivationHoweverOftenTheMenuLoads) {
    App::ResetEngine();
    Engine::Platform::SocialSdk::Reset();
    AnalyticsSink::ClearHistory();
    Configs::SetUrlTimeServers("http://127.0.0.1:1/a/b", "http://127.0.0.1:1/c/d");
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("kerfuzz_social_" + std::to_string(getpid()));
    App::Composition::Options o;
    o.dataDir = dir.string();
    o.assetsDir = KERFUZZ_ASSETS_DIR;
    {
        App::Composition game(o);
        ASSERT_TRUE(game.LoadMainScene());
        Engine::Loop::RunFrames(5);
        // With the load above, the menu is loaded three times. The frames after each unload let
        // the asynchronous removal progress before the next load.
        for (int i = 0; i < 2; ++i) {
            Engine::SceneManager::UnloadSceneAsync("Main");
            Engine::Loop::RunFrames(3);
            ASSERT_TRUE(game.LoadMainScene());
            Engine::Loop::RunFrames(3);
        }
        int wrappers = 0;
        // Searches every object in the world, so a duplicate outside the menu scene is found too.
        // Objects already destroyed but still listed don't count.
        for (Engine::GameObject* go : Engine::World::Get().AllObjects())
            wrappers += go->GetComponent<Analytics::FacebookWrapper>() != nullptr && !go->IsDestroyed();
        EXPECT_EQ(wrappers, 1);
        int activations = 0;
        for (const auto& l : AnalyticsSink::History()) activations += l["event"] == "fb_mobile_activate_app";
        EXPECT_EQ(activations, 1);
        // Checked against the component's own counter as well as the log, so an activation that
        // was made but not logged is noticed.
        EXPECT_EQ(Engine::Platform::SocialSdk::Activations(), 1);
    }
    // The game has left its scope by now. Switching the store to memory releases the file in the
    // folder before the folder is deleted.
    Engine::PreferencesStore::Open(":memory:");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Kerfuzz
