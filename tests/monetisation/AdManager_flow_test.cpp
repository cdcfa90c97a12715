// The ad service over the ad network stand-in, frame by frame: interstitials under the cool-down,
// rewarded ads and what they pay, reloads without flooding, ads switched off for good, consent,
// and the daily soft-money gift on a trusted clock served from a loopback time service.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/Composition.h"
#include "core/Configs.h"
#include "core/DeploymentSettings.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/di/Container.h"
#include "engine/io/PreferencesStore.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/AnalyticsSink.h"
#include "monetisation/AdManager.h"
#include "monetisation/ConfigLoader.h"
#include "monetisation/AdOnlineConfig.h"
#include "monetisation/AdSaveData.h"
#include "monetisation/AdWrapper.h"
#include "monetisation/AdWrapperFake.h"
#include "monetisation/AnalyticDataManager.h"
#include "monetisation/InAppManager.h"
#include "progression/EconomyManager.h"
#include "progression/SaveManager.h"
#include "progression/TimeManager.h"
#include "progression/Timer.h"

namespace Kerfuzz::Ad {
namespace {

using Engine::DateTime;
using Engine::DateTimeKind;
using Engine::Platform::AdFormat;
using Engine::Platform::AdNetwork;
using Engine::Platform::AnalyticsSink;

// A time service whose answer the test sets.
class ClockServer {
public:
    ClockServer() {
        // The handler runs on the server's own thread while Set is called from the test's, so both
        // hold mutex_ around now_. The answer is the string last given to Set; it does not tick on
        // by itself.
        server_.Get("/api/timezone/Etc/UTC", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            res.set_content(R"({"utc_datetime":")" + now_ + R"("})", "application/json");
        });
        // One request per connection: no idle keep-alive connection is left for the shutdown to
        // wait on.
        server_.set_keep_alive_max_count(1);
        // Binding here, before the listener thread starts, fixes port_ by the time the constructor
        // returns, so Url() can be used at once. The system picks a free port, so servers do not
        // collide.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ClockServer() {
        // stop() makes listen_after_bind() return and so lets join() end. Joining in the
        // destructor's body also means the handler is done before mutex_ and now_ are destroyed.
        server_.stop();
        thread_.join();
    }
    void Set(const std::string& iso) {
        std::lock_guard lock(mutex_);
        now_ = iso;
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api/timezone/Etc/UTC"; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::string now_ = "2025-06-01T12:00:00Z";
};

// Each Start builds a fresh container and each Stop drops it, so one test can play several
// launches of the game. The event counters belong to the fixture and run on across launches; a
// test that wants a fresh count sets it to 0 itself.
class AdFlowTest : public ::testing::Test {
protected:
    // The engine, ad network, wrapper, preferences and report history are global, so whatever an
    // earlier test left in them is dropped here. Opening ":memory:" again starts with empty saves.
    void SetUp() override {
        App::ResetEngine();
        AdNetwork::Reset();
        AdWrapper::Reset();
        Engine::PreferencesStore::Open(":memory:");
        Engine::SceneManager::SetAssetsRoot(KERFUZZ_ASSETS_DIR);
        AnalyticsSink::ClearHistory();
    }
    // The services go first, while the settings and preferences they were started with are still
    // in place; the globals are put back after that.
    void TearDown() override {
        Stop();
        DeploymentSettings::Reset();
        AdNetwork::Reset();
        AdWrapper::Reset();
        App::ResetEngine();
        Engine::PreferencesStore::Open(":memory:");
    }

    // One start of the game's ad services; the preferences (and so the saves) outlive it.
    void Start(const std::string& network, AdConfig config = {}, const std::string& clock = "") {
        // Makes Start a restart as well. Stop leaves the preferences alone, which is how saves,
        // the no-ads switch and the consent reach the next launch.
        Stop();
        ASSERT_TRUE(DeploymentSettings::Set("AdNetwork", network));
        DeploymentSettings::Set("InterstitialAdUnitId", "3f2a9c81d07b4e65");
        DeploymentSettings::Set("RewardedAdUnitId", "b81e4d2c96a0f357");
        if (!clock.empty()) {
            clock_.Set(clock);
            Configs::SetUrlTimeServers(clock_.Url(), clock_.Url());
        } else {
            // Nothing is expected to listen on port 1, so both time requests are refused at once
            // and no real time service is asked. These runs take their time from the device clock.
            Configs::SetUrlTimeServers("http://127.0.0.1:1/api/timezone/Etc/UTC", "http://127.0.0.1:1/api/json/utc/now");
        }
        Engine::Input::Install();
        c_ = std::make_unique<Engine::Container>();
        c_->BindSingle<EventManager>();
        c_->BindSingle<IAP::InAppManager>();
        c_->BindSingle<Save::SaveManager>();
        c_->BindSingle<TimeUtils::TimeManager>();
        // The container gets its own copy, so online values written into the config during a run
        // do not reach the caller's AdConfig.
        c_->BindInstance<AdConfig>(std::make_shared<AdConfig>(config));
        c_->BindSingle<AdManager>();
        c_->BindSingle<Economy::EconomyManager>();
        c_->BindSingle<Analytics::AnalyticDataManager>();
        c_->BindFactory<TimeUtils::Timer::Factory>();
        c_->Build();
        // Borrowed from the container: both pointers are good until the next Stop, and each Start
        // sets them anew.
        bus_ = &c_->Resolve<EventManager>();
        ads_ = &c_->Resolve<AdManager>();
        // The bus is new with every container, so one subscription per launch never counts an
        // event twice. Events sent while the container is being built come before these lines and
        // are not counted.
        bus_->Subscribe<Event::ShowInterstitialAdEvent>(this, [this] { ++interstitialEvents_; });
        bus_->Subscribe<Event::ShowRewardedAdEvent>(this, [this] { ++rewardedEvents_; });
        bus_->Subscribe<AdDisabled>(this, [this] { ++disabledEvents_; });
        bus_->Subscribe<Event::OpenGDPRAcceptEvent>(this, [this] { ++consentAsks_; });
        bus_->Subscribe<Event::SoftRewardUpdateEvent>(this, [this] { ++softUpdates_; });
        // Trusted time: at once from the device clock, or once the loopback service answered.
        ASSERT_TRUE(RunUntilWall([this] { return Time().IsTimeValidate(); }, 10));
    }
    void Stop() {
        // Lets TearDown and Start call Stop freely: without a container there is nothing to end.
        // Otherwise the container is destroyed before the engine and the network under it are
        // reset.
        if (!c_) return;
        c_.reset();
        App::ResetEngine();
        AdNetwork::Reset();
        AdWrapper::Reset();
    }
    TimeUtils::TimeManager& Time() { return c_->Resolve<TimeUtils::TimeManager>(); }
    // Resolved afresh on every call, so the reference belongs to the current launch. Don't keep it
    // over a Start.
    Save::AdSaveData& Saved() { return *c_->Resolve<Save::SaveManager>().GetSaveData<Save::AdSaveData>(); }

    // Game time at 60 frames a second: Frames(0.2) is 12 frames. Adding 0.5 rounds to the nearest
    // frame, so a product that comes out a hair under 12 does not lose one.
    void Frames(double seconds) { Engine::Loop::RunFrames(static_cast<int>(seconds * 60 + 0.5)); }
    bool RunUntil(const std::function<bool()>& cond, double seconds) {
        // The limit is counted in frames, not real time: 2 seconds allow 120 frames, however fast
        // the machine runs them.
        return Engine::Loop::RunUntil(cond, static_cast<int>(seconds * 60));
    }
    // For answers that come over real sockets.
    bool RunUntilWall(const std::function<bool()>& cond, double seconds) {
        const auto start = std::chrono::steady_clock::now();
        // The condition is tested before the deadline, so one that already holds returns true
        // without running a frame. The short sleep gives the socket threads time to work; game
        // time still moves 1/60 s per frame, whatever the wall clock says.
        while (!cond()) {
            if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(seconds)) return false;
            Engine::Loop::RunFrame(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    // "event:ad_type:placement:result" of each ad report so far.
    std::vector<std::string> AdReports() const {
        std::vector<std::string> out;
        for (const auto& line : AnalyticsSink::History()) {
            const std::string event = line["event"];
            // rfind with position 0 is a starts-with test. The prefix has 10 characters, which
            // substr(10) cuts off, so "video_ads_watch" becomes "watch"; other analytics events
            // are skipped.
            if (event.rfind("video_ads_", 0) != 0) continue;
            const auto& p = line["params"];
            out.push_back(event.substr(10) + ":" + p["ad_type"].get<std::string>() + ":" +
                          p["placement"].get<std::string>() + ":" + p["result"].get<std::string>());
        }
        return out;
    }

    ClockServer clock_;
    std::unique_ptr<Engine::Container> c_;
    EventManager* bus_ = nullptr;
    AdManager* ads_ = nullptr;
    int interstitialEvents_ = 0, rewardedEvents_ = 0, disabledEvents_ = 0, consentAsks_ = 0, softUpdates_ = 0;
};

using Reports = std::vector<std::string>;

TEST_F(AdFlowTest, InterstitialShowsThenWaitsOutTheCooldown) {
    // The config values are the gift of 500 soft money, its refill period of 86400 s, and the
    // cool-down of 30 s between interstitials.
    Start("fill=1,latency=0.2,duration=1", AdConfig{500, 86400, 30});
    ASSERT_TRUE(RunUntil([&] { return ads_->IsInterstitialReady(); }, 2));
    ads_->TryShowInterstitial();
    // The ad's screen takes the game's keys while it is up, and gives them back after.
    Engine::Input::SetKey(Engine::KeyCode::W, true);
    // 12 frames into an ad that lasts 1 s, so it is still on screen. W was pressed after the show
    // began, and GetKey must still hide it from the game.
    Frames(0.2);
    EXPECT_TRUE(Engine::Input::GameInputBlocked());
    EXPECT_FALSE(Engine::Input::GetKey(Engine::KeyCode::W));
    ASSERT_TRUE(RunUntil([&] { return interstitialEvents_ == 1; }, 3));
    Frames(0.2);
    EXPECT_FALSE(Engine::Input::GameInputBlocked());
    // Nobody released W in between, so the key reads as held again once the block is lifted.
    EXPECT_TRUE(Engine::Input::GetKey(Engine::KeyCode::W));
    EXPECT_EQ(AdReports(), (Reports{"available:interstitial:betweenrounds:success",
                                    "started:interstitial:betweenrounds:start",
                                    "watch:interstitial:betweenrounds:watched"}));
    ASSERT_TRUE(RunUntil([&] { return AdNetwork::Instance().IsInterstitialReady("3f2a9c81d07b4e65"); }, 2))
        << "the next interstitial loads after the last one closed";

    // 10 s after the close: the cool-down holds, with no report at all.
    AnalyticsSink::ClearHistory();
    // 10 s plus the 2 s below stay well under the 30 s cool-down. Those 2 s would be enough for a
    // 1 s ad to run and close, so an unchanged count shows that none was started.
    Frames(10);
    ads_->TryShowInterstitial();
    Frames(2);
    EXPECT_TRUE(AdReports().empty());
    EXPECT_EQ(interstitialEvents_, 1);
    // 31 s after it: shown again.
    Frames(19);
    EXPECT_TRUE(ads_->IsInterstitialReady());
    ads_->TryShowInterstitial();
    EXPECT_TRUE(RunUntil([&] { return interstitialEvents_ == 2; }, 3));
}

TEST_F(AdFlowTest, RewardedAdPaysOnlyWhenWatchedToItsEnd) {
    const struct {
        const char* network;
        bool paid;
        const char* watchResult;
    } cases[] = {
        {"fill=1,latency=0.2,duration=1,close=0", true, "watched"},
        {"fill=1,latency=0.2,duration=1,close=1", false, "canceled"},
        {"fill=1,latency=0.2,duration=1,close=0,click=1", true, "clicked"},
    };
    // Each case is a launch of its own. The history and the counter are cleared by hand because
    // Start keeps both.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.network);
        AnalyticsSink::ClearHistory();
        rewardedEvents_ = 0;
        Start(c.network);
        ASSERT_TRUE(RunUntil([&] { return ads_->IsRewardReady(); }, 2));
        // A callback counts only if it brings the right placement; with a wrong one the sum stays
        // 0 and the wait below fails.
        int finished = 0, fell = 0;
        ads_->TryShowReward(
            "Resurrection", [&](const std::string& p) { finished += p == "Resurrection"; },
            [&](const std::string& p) { fell += p == "Resurrection"; });
        ASSERT_TRUE(RunUntil([&] { return finished + fell > 0; }, 3));
        // A few frames more, so that a second callback or event arriving late would still break
        // the exact counts below. A click on an ad watched to its end changes the report to
        // "clicked" but not the payment.
        Frames(0.2);
        EXPECT_EQ(finished, c.paid ? 1 : 0);
        EXPECT_EQ(fell, c.paid ? 0 : 1);
        EXPECT_EQ(rewardedEvents_, c.paid ? 1 : 0);
        EXPECT_EQ(AdReports(), (Reports{"available:rewarded:resurrection:success", "started:rewarded:resurrection:start",
                                        std::string("watch:rewarded:resurrection:") + c.watchResult}));
    }
}

TEST_F(AdFlowTest, SecondRewardedShowWhileOneIsOnScreenIsNotReady) {
    Start("fill=1,latency=0.2,duration=1");
    ASSERT_TRUE(RunUntil([&] { return ads_->IsRewardReady(); }, 2));
    std::vector<std::string> calls;
    // Builds a callback that notes its own label and the placement it was given. The label is
    // copied into the callback, since the parameter is gone when record returns; calls outlives
    // both ads.
    auto record = [&](std::string what) { return [&calls, what](const std::string& p) { calls.push_back(what + p); }; };
    ads_->TryShowReward("DoubleReward", record("finish:"), record("fall:"));
    Engine::Loop::RunFrame(1.0f / 60);
    ads_->TryShowReward("Resurrection", record("finish:"), record("fall:"));
    // No frame runs between the second call and this check, so the refusal has to come from within
    // TryShowReward itself.
    EXPECT_EQ(calls, std::vector<std::string>{"fall:Resurrection"});
    // The second entry can only come from the first ad, which is still running its 1 s.
    ASSERT_TRUE(RunUntil([&] { return calls.size() == 2; }, 3));
    EXPECT_EQ(calls.back(), "finish:DoubleReward") << "the first ad keeps its own callbacks";
    EXPECT_EQ(rewardedEvents_, 1);
}

TEST_F(AdFlowTest, FailuresAreReportedAndReloadsKeepTheirPace) {
    // A display failure is neither a watched interstitial nor a quest's ad.
    Start("fill=1,latency=0.2,displayfail=1");
    ASSERT_TRUE(RunUntil([&] { return ads_->IsInterstitialReady(); }, 2));
    Engine::ScopedLogCapture log;
    ads_->TryShowInterstitial();
    Frames(0.5);
    // The event stands for a watched ad, so a failed display must not raise it, though the failure
    // does appear in the reports.
    EXPECT_EQ(interstitialEvents_, 0);
    EXPECT_EQ(AdReports().back(), "watch:interstitial:betweenrounds:failed");
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "Interstitial failed to display"));

    // Nothing fills: one load, then one retry per 3 s after each answer, for either format.
    Start("fill=0,latency=0.5");
    // Lets the first request go out before the count is taken; its answer needs 0.5 s.
    Frames(0.1);
    const int before = AdNetwork::Instance().LoadRequests(AdFormat::Rewarded);
    // A round is 0.5 s of latency plus the 3 s pause, so retries fall at about 3.5, 7, 10.5 and 14
    // s. The last one lies close to the end of the window, hence a range around 4 rather than an
    // exact number.
    Frames(14);
    const int loads = AdNetwork::Instance().LoadRequests(AdFormat::Rewarded) - before;
    EXPECT_GE(loads, 3);
    EXPECT_LE(loads, 5);
    EXPECT_FALSE(ads_->IsRewardReady());
    int fell = 0;
    ads_->TryShowReward("SoftReward", {}, [&](const std::string&) { ++fell; });
    // With no ad loaded the fall callback comes at once, before another frame, and the empty
    // finish callback is not needed.
    EXPECT_EQ(fell, 1);
}

TEST_F(AdFlowTest, NoAdsStopsInterstitialsForGoodButNotRewardedAds) {
    Start("fill=1,latency=0.2,duration=1");
    ads_->SetAdOff();
    // Switching off twice must announce it once.
    ads_->SetAdOff();
    EXPECT_EQ(disabledEvents_, 1);
    ASSERT_TRUE(RunUntil([&] { return ads_->IsRewardReady(); }, 2));
    ads_->TryShowInterstitial();
    // Long enough for a 1 s ad to have been shown and closed, so the empty report list means the
    // show was refused silently.
    Frames(2);
    EXPECT_TRUE(AdReports().empty());
    EXPECT_EQ(interstitialEvents_, 0);
    int finished = 0;
    ads_->TryShowReward("DoubleReward", [&](const std::string&) { ++finished; }, {});
    EXPECT_TRUE(RunUntil([&] { return finished == 1; }, 3));

    Start("fill=1,latency=0.2,duration=1");
    EXPECT_FALSE(ads_->IsAdOn()) << "the switch survives a restart";
    // Asks the network, not the manager: an interstitial is loaded, so the manager's "not ready"
    // on the next line comes from the switch and not from a missing ad.
    ASSERT_TRUE(RunUntil([&] { return AdNetwork::Instance().IsInterstitialReady("3f2a9c81d07b4e65"); }, 2));
    EXPECT_FALSE(ads_->IsInterstitialReady());
    EXPECT_EQ(disabledEvents_, 1);
}

TEST_F(AdFlowTest, ConsentIsAskedOnceAndAdsLoadOnlyAfterIt) {
    Start("fill=1,latency=0.2,consent=1");
    // Five times the load latency, so the zero load requests below mean loading is held back until
    // the consent, not that it is slow.
    Frames(1);
    EXPECT_EQ(consentAsks_, 1);
    EXPECT_TRUE(ads_->IsGDPRRequested());
    EXPECT_EQ(AdNetwork::Instance().LoadRequests(AdFormat::Interstitial), 0);
    bus_->Send<Event::GDPRAcceptEvent>();
    // Read straight after Send with no frame between, so the acceptance has to be stored while the
    // event is being handled.
    EXPECT_EQ(Engine::PreferencesStore::Instance().GetInt("GDPR_Accepted"), 1);
    EXPECT_FALSE(ads_->IsGDPRRequested());
    EXPECT_TRUE(RunUntil([&] { return ads_->IsInterstitialReady() && ads_->IsRewardReady(); }, 2));

    // Accepted before: ads load at start without asking.
    consentAsks_ = 0;
    Start("fill=1,latency=0.2,consent=1");
    EXPECT_TRUE(RunUntil([&] { return ads_->IsRewardReady(); }, 2));
    EXPECT_EQ(consentAsks_, 0);
}

TEST_F(AdFlowTest, OnlineValuesReplaceOnlyWhatTheSheetGave) {
    Start("fill=1", AdConfig{500, 86400, 30});
    // Two ways of not giving a value: Reward_Soft_Count has a column but an empty cell, and
    // Reward_Soft_Cooldown has no column at all. Just the cool-down may change, from 30 to 45.
    const AdOnlineConfig partial(ConfigLoader::ParseConfig("id,Cooldown,Reward_Soft_Count\n1,45,\n").at(0));
    AdConfigsLoadedEvent e{true, &partial};
    bus_->Send(e);
    EXPECT_EQ(ads_->Config().Cooldown, 45.0f);
    EXPECT_EQ(ads_->Config().CountSoftRewardAd, 500) << "an empty value keeps the offline gift";
    EXPECT_EQ(ads_->Config().TimeUpdateSoftReward, 86400.0f);
    // A failed load carries no config, so a handler has to look at the flag or the pointer before
    // reading. The 45 from the earlier sheet stays; it does not fall back to 30.
    AdConfigsLoadedEvent failed{false, nullptr};
    bus_->Send(failed);
    EXPECT_EQ(ads_->Config().Cooldown, 45.0f);
}

TEST_F(AdFlowTest, DailyGiftRefillsOncePerPeriodAcrossRestarts) {
    // Two seconds before midnight UTC, so that the refill can be reached by running frames.
    Start("fill=1,latency=0.2,duration=1", AdConfig{500, 86400, 30}, "2025-06-01T23:59:58Z");
    // First start with a trusted time: the gift is there, the next refill is the next midnight.
    ASSERT_TRUE(Saved().SoftRewardAd.has_value());
    EXPECT_FALSE(Saved().SoftRewardAd->IsReceived);
    EXPECT_EQ(Saved().SoftRewardAd->DataUpdate, DateTime(2025, 6, 2, 0, 0, 0, DateTimeKind::Utc));
    ASSERT_TRUE(RunUntil([&] { return ads_->IsSoftRewardReady(); }, 2));
    // This reference dies with the container at the next Start; it is not used beyond that point.
    auto& economy = c_->Resolve<Economy::EconomyManager>();
    const int soft = economy.SoftMoney();
    ads_->ShowRewardSoft();
    ASSERT_TRUE(RunUntil([&] { return economy.SoftMoney() == soft + 500; }, 3));
    EXPECT_EQ(rewardedEvents_, 1) << "one ad, one event";
    EXPECT_TRUE(Saved().SoftRewardAd->IsReceived);
    ads_->GetRewardSoft();  // a late second call pays nothing
    EXPECT_EQ(economy.SoftMoney(), soft + 500);

    // Midnight passes: one refill, to the midnight after. (The ad may have been shown at once or
    // after its load, so the claim fell between 23:59:59 and 23:59:59.5.)
    Frames(2);
    EXPECT_FALSE(Saved().SoftRewardAd->IsReceived);
    EXPECT_EQ(Saved().SoftRewardAd->DataUpdate, DateTime(2025, 6, 3, 0, 0, 0, DateTimeKind::Utc));
    // The refilled gift can be claimed directly, without an ad, and pays a second 500. It is
    // marked as received again, which the restart below relies on.
    ads_->GetRewardSoft();
    EXPECT_EQ(economy.SoftMoney(), soft + 1000);

    // A restart the same day brings no refill; the day after, one.
    Start("fill=1", AdConfig{500, 86400, 30}, "2025-06-02T08:00:00Z");
    Frames(0.5);
    EXPECT_TRUE(Saved().SoftRewardAd->IsReceived);
    // The saved refill time was midnight of 3 June, now 5 s ago, so this start refills and moves
    // it on to 4 June.
    Start("fill=1", AdConfig{500, 86400, 30}, "2025-06-03T00:00:05Z");
    Frames(0.5);
    EXPECT_FALSE(Saved().SoftRewardAd->IsReceived);
    EXPECT_EQ(Saved().SoftRewardAd->DataUpdate, DateTime(2025, 6, 4, 0, 0, 0, DateTimeKind::Utc));
    ASSERT_NE(ads_->SoftRewardTimer(), nullptr);
}

TEST_F(AdFlowTest, RefillPeriodShorterThanTheDaySoFarMovesToTheNextSlot) {
    // 120 s after midnight is long past at 10:00:30; the refill takes the next 120 s slot, once.
    Start("fill=1", AdConfig{500, 120, 30}, "2025-06-01T10:00:30Z");
    Frames(0.5);
    // Slots are counted from midnight: 10:00:00 is 36000 s, exactly 300 slots of 120 s, so the
    // next one after 10:00:30 starts at 36120 s, which is 10:02:00.
    EXPECT_EQ(Saved().SoftRewardAd->DataUpdate, DateTime(2025, 6, 1, 10, 2, 0, DateTimeKind::Utc));
    const int updates = softUpdates_;
    // 100 s on from about 10:00:30 is a little past 10:02:10. One slot has gone by, and the next
    // refill is 10:04:00.
    Frames(100);
    EXPECT_LE(softUpdates_ - updates, 3) << "a refill in the past must not repeat without end";
    EXPECT_EQ(Saved().SoftRewardAd->DataUpdate, DateTime(2025, 6, 1, 10, 4, 0, DateTimeKind::Utc));

    Engine::ScopedLogCapture log;
    // The running services end before the store is replaced under them. The Stop inside the next
    // Start then finds nothing to do.
    Stop();
    Engine::PreferencesStore::Open(":memory:");  // a new player: the gift is set up afresh
    // A period of 0 has no next slot to move to and must be reported. The log capture is opened
    // before this Start because the error comes up during it.
    Start("fill=1", AdConfig{500, 0, 30}, "2025-06-01T10:00:30Z");
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "must be above 0"));
}

TEST(AdWrapperFakeTest, ShowsAtOnceAndAsksConsentNextFrame) {
    App::ResetEngine();
    // The handlers below can be attached only after the constructor has returned, so the consent
    // question has to wait for a frame or nobody would hear it.
    AdWrapperFake fake(true);
    int consent = 0, interstitial = 0;
    std::vector<std::string> rewarded;
    fake.OnOpenGDPR().Add([&] { ++consent; });
    fake.OnShowInterstitial().Add([&](bool shown) { interstitial += shown; });
    fake.OnShowRewardedAd().Add([&](bool shown, const std::string& p) { rewarded.push_back(p + (shown ? "+" : "-")); });
    EXPECT_EQ(consent, 0);
    Engine::Loop::RunFrame(1.0f / 60);
    EXPECT_EQ(consent, 1);
    fake.TryShowInterstitial("BetweenRounds");
    std::string paid;
    fake.TryShowRewardedAd("SoftReward", [&](const std::string& p) { paid = p; }, {});
    // No frame has run since the two calls: the fake reports and pays within the call itself.
    EXPECT_EQ(interstitial, 1);
    EXPECT_EQ(paid, "SoftReward");
    EXPECT_EQ(rewarded, std::vector<std::string>{"SoftReward+"});
    AdWrapperFake none(false);
    // Built with false, the fake has no rewarded ad. The finish callback must then stay silent, so
    // paid keeps its old value.
    EXPECT_FALSE(none.IsRewardedAdReady());
    none.TryShowRewardedAd("SoftReward", [&](const std::string&) { paid = "again"; }, {});
    EXPECT_EQ(paid, "SoftReward");
    // Runs while both fakes and the locals captured by their handlers still exist, and leaves a
    // fresh engine for the next test.
    App::ResetEngine();
}

}  // namespace
}  // namespace Kerfuzz::Ad
