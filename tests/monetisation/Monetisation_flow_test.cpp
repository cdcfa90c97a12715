// Ads, VIP, no-ads and consent in the whole game: a played session's analytics against the event
// catalogue with interstitials only at the flow's points and outside the cool-down; the VIP purchase
// and its daily gift; the no-ads purchase for good; a consent request made before the menu exists.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <regex>
#include <set>

#include "app/Autopilot.h"
#include "levels/TestCourse.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/DateTime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/io/PreferencesStore.h"
#include "engine/platform/AnalyticsSink.h"
#include "engine/ui/Button.h"
#include "monetisation/AdManager.h"
#include "monetisation/AdSaveData.h"
#include "monetisation/DoublingRewardManager.h"
#include "monetisation/DoublingRewardSaveData.h"
#include "monetisation/VipManager.h"
#include "monetisation/VipSaveData.h"
#include "progression/EconomyManager.h"
#include "progression/GameFixture.h"
#include "progression/SaveManager.h"
#include "support/TestCourse.h"

namespace {

using Engine::Platform::AnalyticsSink;
using Kerfuzz::Ad::AdManager;

// Every analytics event and its parameters, in the order they are sent.
const std::map<std::string, std::vector<std::string>> kCatalogue = {
    {"level_start", {"level_name", "level_count", "level_random"}},
    {"level_finish", {"level_name", "level_count", "level_random", "result", "time", "place", "continue"}},
    {"video_ads_available", {"ad_type", "placement", "result", "connection"}},
    {"video_ads_started", {"ad_type", "placement", "result", "connection"}},
    {"video_ads_watch",
     {"ad_type", "placement", "result", "connection", "level_name", "level_count", "level_random"}},
    {"skin_unlock", {"skin_type", "skin_name", "unlock_type", "skin_rarity"}},
    {"payment_succeed", {"inapp_id", "currency", "price", "inapp_type"}},
    {"rate_us", {"show_reason", "rate_result"}},
};

// Copies out the history entries of one channel in the order they were sent, so front() and back()
// are the first and last sends since the history was last cleared. The copies stay valid after a
// later ClearHistory. The ordered JSON type keeps parameters in the order they were written, which
// the catalogue comparison depends on.
std::vector<nlohmann::ordered_json> Lines(const std::string& channel) {
    std::vector<nlohmann::ordered_json> out;
    for (const auto& l : AnalyticsSink::History())
        if (l["channel"] == channel) out.push_back(l);
    return out;
}

// Run() is left to each test rather than called in SetUp, because some tests must change the
// assets folder or a deployment setting before the game starts.
class MonetisationFlowTest : public KerfuzzTest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Cleared after the base set-up, so nothing sent by an earlier test or by the set-up
        // itself is counted.
        AnalyticsSink::ClearHistory();
    }
    // Gives null while the main scene isn't loaded, so callers assert on the result before using
    // it. The object belongs to the loaded scene: after another Run() it has to be looked up
    // again, as the no-ads test does with its popup.
    Engine::GameObject* MenuObject(const std::string& path) {
        Engine::Scene* main = Engine::SceneManager::GetSceneByName("Main");
        return main ? main->Find(path) : nullptr;
    }
};

TEST_F(MonetisationFlowTest, APlayedSessionReportsTheCatalogueInOrderWithInterstitialsOutsideTheCooldown) {
    // The small test course, so the session plays to its end in a few seconds.
    assetsDir_ = KerfuzzTest::TestCourseAssets((dataDir_ / "course").string()).string();
    Run();
    // A session that plays to its end by the level rules, on the small test course.
    KerfuzzTest::UseTestCourse(game_->Get<Kerfuzz::Level::LevelConfig>());
    int rewardedEvents = 0;
    // This independent count is compared at the end with the watched ads found in the log. The
    // handler captures a local by reference, so it is unsubscribed before the test returns.
    Get<EventManager>().Subscribe<Kerfuzz::Event::ShowRewardedAdEvent>(this, [&] { ++rewardedEvents; });
    ASSERT_TRUE(game_->LoadMainScene());
    Kerfuzz::App::Autopilot pilot(game_->container(), Kerfuzz::App::Autopilot::Policy{}, 1);
    // At most 36,000 frames, or 600 simulated seconds, so a stuck session fails the assertion
    // below instead of hanging. The frame runs before the pilot's tick, so each decision is made
    // on the state that frame left behind.
    for (int i = 0; i < 60 * 600 && !pilot.Done(); ++i) {
        Engine::Loop::RunFrame(1.0f / 60);
        pilot.Tick();
    }
    ASSERT_TRUE(pilot.Done());
    // Another 60 frames let anything sent just after the pilot finishes reach the history before
    // it is read.
    Engine::Loop::RunFrames(60);

    const auto lines = Lines("analytics");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front()["event"], "level_start");
    EXPECT_EQ(lines.front()["params"]["level_name"], "series");
    // Starts below any frame number, so the first line passes. Several events may share a frame,
    // which is why the comparison further down accepts equal values.
    int64_t lastFrame = -1;
    std::vector<std::pair<Engine::DateTime, int64_t>> interstitials;  // trusted time and frame of each start
    int finishes = 0, rewardedWatched = 0;
    for (const auto& l : lines) {
        const std::string event = l["event"];
        SCOPED_TRACE(l.dump());
        // Has to be an assertion that stops the test: the at() lookup below would throw for an
        // event the catalogue lacks.
        ASSERT_TRUE(kCatalogue.contains(event));
        std::vector<std::string> keys;
        for (const auto& [key, value] : l["params"].items()) {
            keys.push_back(key);
            if (value.is_string()) {
                const std::string text = value;
                // Digits, spaces and underscores pass; only capitals fail. The character is taken
                // as unsigned because isupper is undefined for negative values, which bytes of
                // non-ASCII text can be where char is signed.
                EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](unsigned char c) { return std::isupper(c); }));
            }
        }
        // Comparing vectors checks order as well as content: the right names in another order, one
        // missing or one extra all fail.
        EXPECT_EQ(keys, kCatalogue.at(event));
        EXPECT_GE(l["frame"].get<int64_t>(), lastFrame);
        lastFrame = l["frame"];
        finishes += event == "level_finish";
        // A canceled or failed ad is left out because it must not raise a rewarded-ad event. Any
        // other result counts as watched.
        rewardedWatched += event == "video_ads_watch" && l["params"]["ad_type"] == "rewarded" &&
                           l["params"]["result"] != "canceled" && l["params"]["result"] != "failed";
        // The start is what gets recorded, not the watch line, since the cool-down below is
        // measured from one start to the next.
        if (event == "video_ads_started" && l["params"]["ad_type"] == "interstitial") {
            Engine::DateTime at;
            ASSERT_TRUE(Engine::DateTime::TryParseIso(l["time"].get<std::string>(), at));
            interstitials.emplace_back(at, l["frame"].get<int64_t>());
        }
        if (event == "video_ads_watch" && l["params"]["ad_type"] == "interstitial") {
            EXPECT_EQ(l["params"]["level_name"], "series");
        }
    }
    EXPECT_EQ(finishes, 1);
    // One watched rewarded ad (the doubling of the result, a resurrection) is one quest step.
    EXPECT_EQ(rewardedEvents, rewardedWatched);
    Get<EventManager>().Unsubscribe<Kerfuzz::Event::ShowRewardedAdEvent>(this);
    // The trailing lambda joins the whole log into the failure message. It runs only when the
    // assertion fails, so a passing test doesn't pay for it.
    ASSERT_GE(interstitials.size(), 1u) << "an interstitial shows after a level loads\n" << [&] {
        std::string all;
        for (const auto& l : lines) all += l.dump() + "\n";
        return all;
    }();
    // An ad lasts 3 s; the next one may start only 30 s after the last one ended. The trusted time is
    // asked again on each return to the menu, which moves it against the headless frames: only pairs
    // whose clock ran with the frames are compared.
    for (size_t i = 1; i < interstitials.size(); ++i) {
        const double trusted = (interstitials[i].first - interstitials[i - 1].first).TotalSeconds();
        const double frames = (interstitials[i].second - interstitials[i - 1].second) / 60.0;
        // Example: starts 2,400 frames apart are 40 s by frames. If the trusted clock says 40.2 s,
        // the gap of 0.2 is under 0.5 and the pair is checked against 33, the 3 s ad plus the 30 s
        // wait. If it says 47 s, the clock was moved in between and the pair is skipped.
        if (std::abs(trusted - frames) < 0.5) {
            EXPECT_GE(trusted, 33.0);
        }
    }
}

TEST_F(MonetisationFlowTest, VipPurchaseReportsItsRevenueAndTheDailyGiftPaysOnce) {
    Run();
    auto& vip = Get<Kerfuzz::Vip::VipManager>();
    auto& economy = Get<Kerfuzz::Economy::EconomyManager>();
    EXPECT_FALSE(vip.IsBoughtVip());
    EXPECT_FALSE(vip.CanGetDailyReward());
    bool bought = false;
    // The purchase reports back through a callback, so the loop is run until the flag flips. The
    // callback writes to a local by reference, and the test stops at the assertion below if it
    // doesn't arrive in the allowed run.
    vip.TryBuyVip([&] { bought = true; });
    ASSERT_TRUE(Engine::Loop::RunUntil([&] { return bought; }, 600));
    EXPECT_TRUE(vip.IsBoughtVip());
    EXPECT_TRUE(vip.CanGetDailyReward()) << "a new subscriber's first gift is there at once";

    const auto attribution = Lines("attribution");
    // Exactly one line is required, so a purchase reported twice fails here, and index 0 is valid
    // below.
    ASSERT_EQ(attribution.size(), 1u);
    EXPECT_EQ(attribution[0]["event"], "af_purchase");
    EXPECT_EQ(attribution[0]["params"]["af_currency"], "USD");
    // regex_match must cover the whole text: "4.99" passes, while "$4.99", "4.9" and "4,99" fail.
    EXPECT_TRUE(std::regex_match(attribution[0]["params"]["af_revenue"].get<std::string>(), std::regex(R"(\d+\.\d\d)")))
        << "the revenue is the decimal price, not the shop's label";
    const auto payments = Lines("analytics");
    ASSERT_FALSE(payments.empty());
    EXPECT_EQ(payments.back()["event"], "payment_succeed");
    EXPECT_EQ(payments.back()["params"]["inapp_type"], "vip");

    // Two taps on the claim: one gift.
    const int hard = economy.HardMoney(), soft = economy.SoftMoney();
    auto& bus = Get<EventManager>();
    bus.Send<VipRevardRecived>();
    bus.Send<VipRevardRecived>();
    // Paying both claims would give 200 and 600 instead. The balances are read with no frame in
    // between, so the gift must be credited before Send returns.
    EXPECT_EQ(economy.HardMoney(), hard + 100);
    EXPECT_EQ(economy.SoftMoney(), soft + 300);
    EXPECT_FALSE(vip.CanGetDailyReward());
    // The next gift is a full day away; 23.9 hours leaves six minutes of slack for the time that
    // passes between the claim and this check.
    EXPECT_GT(vip.TimeBeforeReward().TotalHours(), 23.9);
    // Stored in its fixed text form, and kept across a restart.
    Run();
    // Everything is fetched afresh after the restart; the references taken at the top of the test
    // belong to the earlier run and are no longer used.
    auto* saved = Get<Kerfuzz::Save::SaveManager>().GetSaveData<Kerfuzz::Save::VipSaveData>();
    const std::string stored = saved->LastRewardDay().Format(Kerfuzz::Save::VipSaveData::D_T_FORMAT);
    EXPECT_TRUE(std::regex_match(stored, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)"))) << stored;
    EXPECT_FALSE(Get<Kerfuzz::Vip::VipManager>().CanGetDailyReward());
}

// Goes through two installs: buying through the popup in the first, then wiping the saved data and
// checking that ownership known to the store is enough in the second.
TEST_F(MonetisationFlowTest, NoAdsIsBoughtOnceAndHoldsForGood) {
    Run();
    ASSERT_TRUE(game_->LoadMainScene());
    Engine::Loop::RunFrames(5);
    auto& ads = Get<AdManager>();
    Engine::GameObject* popup = MenuObject("MonetisationCanvas/NoAdsOfferPopup");
    Engine::GameObject* button = MenuObject("MonetisationCanvas/MonetisationButtons/NoAdsButton");
    ASSERT_TRUE(popup && button);
    EXPECT_TRUE(button->activeSelf());
    Get<EventManager>().Send<OpenNoAdsPopUp>();
    ASSERT_TRUE(popup->activeSelf());
    popup->Find("BuyButton")->GetComponent<Engine::UI::Button>()->Press();
    // Ads going off marks the purchase as complete. The two frames after it give the popup and the
    // menu button time to follow.
    ASSERT_TRUE(Engine::Loop::RunUntil([&] { return !ads.IsAdOn(); }, 600));
    Engine::Loop::RunFrames(2);
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_FALSE(button->activeSelf());
    EXPECT_EQ(Lines("analytics").back()["params"]["inapp_type"], "noads");
    Get<EventManager>().Send<OpenNoAdsPopUp>();
    EXPECT_FALSE(popup->activeSelf()) << "the offer no longer opens";

    // After a reinstall the store still owns it: ads go off at start, and an offer opened while the
    // saved switch was out of step restores instead of buying again.
    WipeGameData();
    Run();
    EXPECT_FALSE(Get<AdManager>().IsAdOn());
    ASSERT_TRUE(game_->LoadMainScene());
    Engine::Loop::RunFrames(5);
    // Writes the record directly to put the saved switch at odds with the store. Without it the
    // popup would stay closed, as it did above once ads were off.
    Get<Kerfuzz::Save::SaveManager>().GetSaveData<Kerfuzz::Save::AdSaveData>()->AdOn = true;
    // Drops what the start and the first purchase logged, so any attribution line found at the end
    // comes from the second press.
    AnalyticsSink::ClearHistory();
    popup = MenuObject("MonetisationCanvas/NoAdsOfferPopup");
    Get<EventManager>().Send<OpenNoAdsPopUp>();
    ASSERT_TRUE(popup->activeSelf());
    popup->Find("BuyButton")->GetComponent<Engine::UI::Button>()->Press();
    // A fixed run of frames rather than a wait for ads to go off, so a purchase reported a little
    // after the restore would still be caught.
    Engine::Loop::RunFrames(120);
    EXPECT_FALSE(Get<AdManager>().IsAdOn());
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_TRUE(Lines("attribution").empty()) << "nothing was bought a second time";
}

TEST_F(MonetisationFlowTest, AConsentRequestMadeBeforeTheMenuExistsShowsWhenItLoads) {
    // Set ahead of Run() so that the game starts with consent required.
    ASSERT_TRUE(Kerfuzz::DeploymentSettings::Set("AdNetwork", "consent=1,latency=0.1"));
    Run();
    auto& ads = Get<AdManager>();
    // Waiting here, before the scene is loaded, guarantees that the request is made while there is
    // no window to show it.
    ASSERT_TRUE(Engine::Loop::RunUntil([&] { return ads.IsGDPRRequested(); }, 120));
    ASSERT_TRUE(game_->LoadMainScene());
    Engine::Loop::RunFrames(3);
    Engine::GameObject* window = MenuObject("MonetisationCanvas/GDPRWindow");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->activeSelf());
    window->Find("AcceptButton")->GetComponent<Engine::UI::Button>()->Press();
    EXPECT_FALSE(window->activeSelf());
    EXPECT_EQ(Engine::PreferencesStore::Instance().GetInt("GDPR_Accepted"), 1);
    EXPECT_TRUE(Engine::Loop::RunUntil([&] { return ads.IsRewardReady(); }, 120));
}

TEST_F(MonetisationFlowTest, OneWatchedRewardedAdIsOneRewardedAdEvent) {
    Run();
    auto& doubling = Get<Kerfuzz::DoublingReward::DoublingRewardManager>();
    // With the free use still available, the doubling would be granted without an ad and no
    // rewarded-ad event would be expected.
    Get<Kerfuzz::Save::SaveManager>().GetSaveData<Kerfuzz::Save::DoublingRewardSaveData>()->FreeUse = false;
    int rewardedEvents = 0, doublings = 0;
    auto& bus = Get<EventManager>();
    bus.Subscribe<Kerfuzz::Event::ShowRewardedAdEvent>(this, [&] { ++rewardedEvents; });
    bus.Subscribe<Kerfuzz::Event::DoublingRewardEvent>(this, [&] { ++doublings; });
    ASSERT_TRUE(Engine::Loop::RunUntil([&] { return doubling.IsRewardShowReady(); }, 120));
    doubling.ShowRewardAd();
    ASSERT_TRUE(Engine::Loop::RunUntil([&] { return doublings == 1; }, 600));
    // The doubling has arrived by now; the extra frames would expose a second rewarded-ad event
    // that came late.
    Engine::Loop::RunFrames(30);
    EXPECT_EQ(rewardedEvents, 1);
    bus.Unsubscribe<Kerfuzz::Event::ShowRewardedAdEvent>(this);
    bus.Unsubscribe<Kerfuzz::Event::DoublingRewardEvent>(this);
}

}  // namespace
