// The shop, battle pass, daily quests and purchases through the real composition, its save documents
// and the sandbox store's account: what the player sees after a restart, a reinstall or a kill.
#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Loop.h"
#include "monetisation/AdManager.h"
#include "monetisation/InAppManager.h"
#include "progression/BattlePassConfig.h"
#include "progression/BattlePassManager.h"
#include "progression/BattlePassSaveData.h"
#include "progression/DailyQuestsManager.h"
#include "progression/EconomyManager.h"
#include "progression/GameFixture.h"
#include "progression/ProductConfig.h"
#include "progression/SaveManager.h"
#include "progression/ShopManager.h"
#include "progression/SkinsManager.h"
#include "core/LevelManager.h"
#include "progression/TimeManager.h"
#include "levels/TestCourse.h"
#include "support/TestCourse.h"

namespace {

using Kerfuzz::Economy::TypePayment;
using Kerfuzz::Economy::TypePrizeButtlePass;
using Kerfuzz::Shop::ShopManager;

// Plays the economy through whole game runs: a test starts the game with Run, acts through
// managers fetched with Get, and often calls Run again to see what was kept. Shop and Economy look
// their manager up at each call and so follow the newest run, while a saved reference belongs to
// the run it came from. Store purchases finish as the loop advances, so those tests pump frames
// with RunUntil before checking. Where a test needs known seasons, tasks or discounts, it edits
// the live config in place, and the next Run builds that config anew.
class ShopFlow : public KerfuzzTest::GameFixture {
protected:
    ShopManager& Shop() { return Get<ShopManager>(); }
    Kerfuzz::Economy::EconomyManager& Economy() { return Get<Kerfuzz::Economy::EconomyManager>(); }
    // Keeps the order of the offer, so comparing two results also checks that the order is
    // unchanged.
    std::vector<std::string> OfferIds() {
        std::vector<std::string> ids;
        for (const auto& item : Shop().RegularItemSkins()) ids.push_back(item.IdSkin);
        return ids;
    }
    // Skins that packs or battle-pass seasons give, which the offer must never hold.
    std::set<std::string> PrizeSkins() {
        // Covers all seasons in the config, not just the current one, so a later season's prize
        // can't be sold early.
        std::set<std::string> ids;
        for (const auto& pack : Get<Kerfuzz::Shop::ProductConfig>().Packs)
            for (const auto& item : pack.PackItems)
                if (item.TypePackProduct == Kerfuzz::Economy::TypePackProduct::Skin) ids.insert(item.Id);
        for (const auto& season : Get<Kerfuzz::BattlePass::BattlePassConfig>().BattlePassSeasons)
            for (const auto& e : season.BattlePassElements)
                if (e.Type == TypePrizeButtlePass::Skin) ids.insert(e.Id);
        return ids;
    }
    // The frame limit turns a callback that never comes into a failed assertion instead of a hang.
    bool RunUntil(const std::function<bool()>& condition, int frames = 600) {
        return Engine::Loop::RunUntil(condition, frames);
    }
};

TEST_F(ShopFlow, TheOfferIsDrawnOnceForARotationAndRedrawnWhenItsStoredEndHasPassed) {
    Run();
    const auto now = Get<Kerfuzz::TimeUtils::TimeManager>().GetDateTime();
    const auto& config = Get<Kerfuzz::Shop::ProductConfig>();
    auto* record = Shop().SaveData();
    ASSERT_EQ(Shop().RegularItemSkins().size(), static_cast<size_t>(config.CountRegularSkin));
    const double seconds = (record->DateTimeUpdate - now).TotalSeconds();
    // The five seconds of tolerance cover the time between the draw and the reading of the clock.
    EXPECT_NEAR(seconds, config.TimeUpdateRegular, 5.0);
    const auto prizes = PrizeSkins();
    int discounted = 0;
    bool discountsFirst = true;
    for (const auto& item : Shop().RegularItemSkins()) {
        EXPECT_FALSE(prizes.contains(item.IdSkin)) << item.IdSkin;
        EXPECT_FALSE(Get<Kerfuzz::Skins::SkinsManager>().IsSkinOpen(item.IdSkin)) << item.IdSkin;
        // The pointer difference is the item's index, and discounted++ runs only for discounted
        // items, so the k-th discounted item must sit at index k. With discounts at 0, 1 and 3,
        // the third compares 2 with 3 and clears the flag. This needs RegularItemSkins to hand
        // back the same contiguous storage at each call.
        if (item.IsDiscount && discounted++ != static_cast<int>(&item - Shop().RegularItemSkins().data()))
            discountsFirst = false;
    }
    EXPECT_TRUE(discountsFirst);
    EXPECT_GE(discounted, static_cast<int>(config.RangeDiscount.x));
    EXPECT_LE(discounted, static_cast<int>(config.RangeDiscount.y));
    // Bonus skins fill the pack places free at the draw: two per place, discounted, none of the regular ones.
    const size_t bonus = Shop().BonusItemSkins().size();
    // At two skins per place, these are one or two free pack places.
    EXPECT_TRUE(bonus == 2 || bonus == 4) << bonus;
    for (const auto& item : Shop().BonusItemSkins()) {
        EXPECT_TRUE(item.IsDiscount);
        const auto ids = OfferIds();
        EXPECT_EQ(std::count(ids.begin(), ids.end(), item.IdSkin), 0);
        EXPECT_FALSE(prizes.contains(item.IdSkin)) << item.IdSkin;
    }

    const auto offer = OfferIds();
    // Copied by value before the restart, because record points into the run that Run is about to
    // replace.
    const auto end = record->DateTimeUpdate;
    Run();
    EXPECT_EQ(OfferIds(), offer) << "a restart within the rotation keeps it";
    EXPECT_EQ(Shop().SaveData()->DateTimeUpdate, end);

    // Everything but three candidates opened, one of them a pack's and one a battle-pass prize:
    // the next rotation can only offer the third.
    // (A restart builds the settings anew: read them again.)
    for (const auto& id : Get<Kerfuzz::Shop::ProductConfig>().AvailablePurchaseSkinIds)
        if (id != "BodyRed" && id != "BodyLava" && id != "FaceNinja")
            Get<Kerfuzz::Skins::SkinsManager>().TryOpenSkin(id);
    // Puts the stored end one second before the time read at the start, so the rotation has
    // expired. ForceSave must come before Run, or the restart would load the old end and keep the
    // offer.
    Shop().SaveData()->DateTimeUpdate = now.AddSeconds(-1);
    Get<Kerfuzz::Save::SaveManager>().ForceSave();
    Run();
    // With one candidate left the offer simply gets shorter than CountRegularSkin; it isn't padded
    // with repeats or prize skins.
    EXPECT_EQ(OfferIds(), std::vector<std::string>{"BodyRed"});
    EXPECT_TRUE(Shop().SaveData()->DateTimeUpdate > Get<Kerfuzz::TimeUtils::TimeManager>().GetDateTime());
    // BodyRed is already in the regular offer and a bonus skin may not repeat it, so nothing
    // remains for the bonus places.
    EXPECT_TRUE(Shop().BonusItemSkins().empty());

    // More discounts asked than skins drawn mark only what was drawn.
    auto& editable = const_cast<Kerfuzz::Shop::ProductConfig&>(Get<Kerfuzz::Shop::ProductConfig>());
    // Equal bounds force exactly four discounts to be asked for, while only one skin can be drawn.
    editable.RangeDiscount = {4, 4};
    // A default date counts as an end already passed, so TryGenerateRegular redraws here without a
    // restart.
    Shop().SaveData()->DateTimeUpdate = Engine::DateTime();
    Shop().TryGenerateRegular();
    ASSERT_EQ(Shop().RegularItemSkins().size(), 1u);
    EXPECT_TRUE(Shop().RegularItemSkins()[0].IsDiscount);
}

TEST(ShopPrices, DiscountsInSinglePrecisionTruncateAndOnlyFractionsInsideZeroToOneCount) {
    struct Case {
        int price;
        float discount;
        int expected;
    };
    // 99 at 0.3 is 69.3 and truncates to 69. Single precision matters for 100 at 0.2f: widened to
    // double, 0.2f is slightly above 0.2, so the result would fall just under 80 and truncate to
    // 79. The largest int must come back untouched at no discount, because as a float it rounds up
    // to 2147483648, which no longer fits.
    for (const Case& c : {Case{100, 0.25f, 75}, Case{99, 0.3f, 69}, Case{100, 0.2f, 80}, Case{100, 0.0f, 100},
                          Case{std::numeric_limits<int32_t>::max(), 0.0f, std::numeric_limits<int32_t>::max()}})
        EXPECT_EQ(Kerfuzz::Shop::DiscountedPrice(c.price, c.discount), c.expected) << c.price << " at " << c.discount;

    Kerfuzz::Shop::ProductConfig config;
    using Kerfuzz::Skins::TypeRaritySkin;
    // Common is listed twice to show that the search goes on past an entry it can't use. Legendary
    // is left out on purpose: a rarity without an entry gets 0.
    config.DiscountValues = {{TypeRaritySkin::Common, 1.0f}, {TypeRaritySkin::Common, 0.4f},
                             {TypeRaritySkin::Rare, 0.0f}, {TypeRaritySkin::Epic, 0.3f}};
    EXPECT_FLOAT_EQ(config.GetDiscont(TypeRaritySkin::Common), 0.4f) << "1 is no discount, the next entry counts";
    EXPECT_FLOAT_EQ(config.GetDiscont(TypeRaritySkin::Rare), 0.0f);
    EXPECT_FLOAT_EQ(config.GetDiscont(TypeRaritySkin::Epic), 0.3f);
    EXPECT_FLOAT_EQ(config.GetDiscont(TypeRaritySkin::Legendary), 0.0f);
    Kerfuzz::Shop::PriceSkin prices;
    // A rarity with no price set reads as the largest int, so a gap in the table makes a skin
    // unaffordable instead of free.
    EXPECT_EQ(prices.GetHardPrize(TypeRaritySkin::Epic), std::numeric_limits<int32_t>::max());
}

TEST_F(ShopFlow, BuyingWithTheExactBalanceLeavesNothingAndABoughtSkinIsNeverChargedAgain) {
    Run();
    const std::string id = Shop().RegularItemSkins().at(0).IdSkin;
    const int price = Shop().GetPrice(id, TypePayment::HardMoney);
    ASSERT_GT(price, 0);
    // The balance starts at zero, so this leaves it one short and the next coin brings it to the
    // exact price.
    Economy().AddHardMoney(price - 1);
    EXPECT_FALSE(Shop().BuyRegularSkin(id, TypePayment::HardMoney)) << "one short";
    Economy().AddHardMoney(1);
    EXPECT_TRUE(Shop().BuyRegularSkin(id, TypePayment::HardMoney));
    EXPECT_EQ(Economy().HardMoney(), 0);
    EXPECT_TRUE(Get<Kerfuzz::Skins::SkinsManager>().IsSkinOpen(id));

    // Both balances are filled so that lack of money isn't what refuses the next purchases. The
    // same totals afterwards show that nothing was charged.
    Economy().AddHardMoney(1000);
    Economy().AddSoftMoney(100000);
    EXPECT_FALSE(Shop().BuyRegularSkin(id, TypePayment::HardMoney));
    EXPECT_FALSE(Shop().BuyRegularSkin(id, TypePayment::SoftMoney));
    EXPECT_EQ(Economy().HardMoney(), 1000);
    EXPECT_EQ(Economy().SoftMoney(), 100000);
    // A skin opened elsewhere (a prize) while it is on offer isn't sold either.
    const std::string other = Shop().RegularItemSkins().at(1).IdSkin;
    Get<Kerfuzz::Skins::SkinsManager>().TryOpenSkin(other);
    EXPECT_FALSE(Shop().BuyRegularSkin(other, TypePayment::SoftMoney));
    EXPECT_EQ(Economy().SoftMoney(), 100000);

    // The offer survives the restart, so the item can still be found, now marked as bought.
    Run();
    EXPECT_TRUE(Shop().FindItem(id)->IsBuy);
    EXPECT_EQ(Economy().HardMoney(), 1000);
}

TEST_F(ShopFlow, BattlePassLevelsPointsCappedAtTheLastThresholdAndOnePrizePerLevelReached) {
    Run();
    auto& config = const_cast<Kerfuzz::BattlePass::BattlePassConfig&>(Get<Kerfuzz::BattlePass::BattlePassConfig>());
    auto& bp = Get<Kerfuzz::BattlePass::BattlePassManager>();
    // The replacement list below is keyed by season id, so its thresholds only apply if season 1
    // is the current one.
    ASSERT_EQ(bp.CurSeason(), 1);
    // A short season, stored under id 1 but listed second: prizes are found by id, not by position.
    config.BattlePassSeasons = {
        {7, {{TypePrizeButtlePass::HardMoney, "MainHard", 10, true, 999}}},
        {1,
         {{TypePrizeButtlePass::SoftMoney, "MainSoft", 100, true, 100},
          {TypePrizeButtlePass::HardMoney, "MainHard", 250, true, 5},
          {TypePrizeButtlePass::RespawnTokens, "", 450, true, 2}}}};
    // The level is one plus the number of thresholds reached, here 100, 250 and 450. So 449 has
    // passed two and gives 3, 450 gives 4, and 9999 stays at 4 because no threshold is left.
    for (auto [exp, level] : std::vector<std::pair<int, int>>{{0, 1}, {99, 1}, {100, 2}, {449, 3}, {450, 4}, {9999, 4}})
        EXPECT_EQ(config.GetLevelFromExp(1, exp), level) << exp;

    std::vector<TypePrizeButtlePass> prizes;
    Get<EventManager>().Subscribe<Kerfuzz::BattlePass::OnBattlePassGetReward>(
        this, [&](Kerfuzz::BattlePass::OnBattlePassGetReward& e) { prizes.push_back(e.Reward->Type); });
    // 300 points cross 100 and 250 in a single call, which pays 100 soft and 5 hard money.
    bp.AddPoint(300);
    EXPECT_EQ(bp.Level(), 3);
    EXPECT_EQ(prizes, (std::vector{TypePrizeButtlePass::SoftMoney, TypePrizeButtlePass::HardMoney}))
        << "two levels at once: two prizes, in ladder order";
    EXPECT_EQ(Economy().SoftMoney(), 100);
    EXPECT_EQ(Economy().HardMoney(), 5);
    bp.AddPoint(100);
    EXPECT_EQ(bp.ExpCount(), 400);
    // 400 + 200 would be 600 but is cut to the last threshold, 450. Reaching it exactly still
    // counts as a level and gives the third prize.
    bp.AddPoint(200);
    EXPECT_EQ(bp.ExpCount(), 450);
    EXPECT_EQ(bp.Level(), 4);
    // At the top there is no next level, so the last threshold is returned.
    EXPECT_EQ(bp.GetPointForNextLevel(), 450);
    bp.AddPoint(10);
    EXPECT_EQ(bp.ExpCount(), 450);
    EXPECT_EQ(prizes.size(), 3u);
    Get<EventManager>().Unsubscribe<Kerfuzz::BattlePass::OnBattlePassGetReward>(this);

    // A jump past the top from below is capped too.
    Run();
    // The restart built the config anew, so the short season is gone, while the 450 points earned
    // under it were stored.
    auto& fresh = Get<Kerfuzz::BattlePass::BattlePassManager>();
    const auto& seasonOne = *Get<Kerfuzz::BattlePass::BattlePassConfig>().GetSeason(1);
    EXPECT_EQ(fresh.ExpCount(), 450) << "stored";
    const int last = seasonOne.BattlePassElements.back().NeedExp;
    fresh.AddPoint(1'000'000);
    EXPECT_EQ(fresh.ExpCount(), last);
    // One entry per element: levels rewarded before the restart must not be entered a second time
    // by the jump to the top.
    EXPECT_EQ(fresh.SaveData()->BattlePassSeasonDatas().at(0).ReceivAward.size(), seasonOne.BattlePassElements.size());
}

TEST_F(ShopFlow, AQuestPaysOnlyWhenFinishedAndOnlyOnce) {
    Run();
    auto& quests = Get<Kerfuzz::DailyQuests::DailyQuestsManager>();
    const auto tasks = quests.GetDailyQuests();
    ASSERT_EQ(tasks.size(), 4u);
    std::set<Kerfuzz::DailyQuests::TypeDailyQuest> kinds;
    const auto& config = Get<Kerfuzz::DailyQuests::DailyQuestsConfig>();
    // A set drops duplicates, so equal sizes mean that no two tasks share a kind.
    for (const auto& t : tasks) kinds.insert(config.GetDailyQuestInfo(t.Id)->TypeDailyQuest);
    EXPECT_EQ(kinds.size(), tasks.size()) << "one task per kind";

    // Count a task of a kind the bus can drive: a watched ad.
    const std::string id = tasks[0].Id;
    const auto* quest = config.GetDailyQuestInfo(id);
    EXPECT_FALSE(quests.AccruingAwards(id)) << "not finished";
    // Two actions more than needed test the cap: a quest that needs 3 gets 5 and must still show
    // 3.
    for (int i = 0; i < quest->CountAction + 2; ++i) {
        // Which kind comes first depends on the draw, so the loop drives whichever it finds, some
        // through the manager's methods and the others through events on the bus.
        switch (quest->TypeDailyQuest) {
            case Kerfuzz::DailyQuests::TypeDailyQuest::WinSession: quests.WinSession(); break;
            case Kerfuzz::DailyQuests::TypeDailyQuest::WinRound: quests.WinRound(); break;
            case Kerfuzz::DailyQuests::TypeDailyQuest::WatchAd: Get<EventManager>().Send<Kerfuzz::Event::ShowRewardedAdEvent>(); break;
            case Kerfuzz::DailyQuests::TypeDailyQuest::UseEmotion: Get<EventManager>().Send<Kerfuzz::Event::EmotionUseEvent>(); break;
            case Kerfuzz::DailyQuests::TypeDailyQuest::ReviveYourself: Get<EventManager>().Send<Kerfuzz::Event::ResurrectionEvent>(); break;
            case Kerfuzz::DailyQuests::TypeDailyQuest::PlaySession: quests.PlaySession(); break;
            case Kerfuzz::DailyQuests::TypeDailyQuest::NewSkin: quests.OpenNewSkin(); break;
            default: break;
        }
    }
    // The switch has no case for this kind, so nothing was counted and the checks below could not
    // hold.
    if (quest->TypeDailyQuest == Kerfuzz::DailyQuests::TypeDailyQuest::WinSpecific) GTEST_SKIP() << "drawn a level task";
    EXPECT_EQ(quests.GetDailyQuestData(id)->Count, quest->CountAction) << "never past the actions needed";
    EXPECT_TRUE(quests.IsHasNotGetReward());
    // Rewards other than soft money are all added to hard, so the totals only fit quests that pay
    // in these two currencies.
    int soft = 0, hard = 0;
    for (const auto& r : quest->Rewards.Rewards)
        (r.Type == Kerfuzz::Level::TypeReward::SoftMoney ? soft : hard) += r.Count;
    EXPECT_TRUE(quests.AccruingAwards(id));
    // The second claim must be refused, and the balances below must match a single payment.
    EXPECT_FALSE(quests.AccruingAwards(id));
    EXPECT_EQ(Economy().SoftMoney(), soft);
    EXPECT_EQ(Economy().HardMoney(), hard);

    Run();
    EXPECT_TRUE(Get<Kerfuzz::DailyQuests::DailyQuestsManager>().IsGetReward(id));
    EXPECT_FALSE(Get<Kerfuzz::DailyQuests::DailyQuestsManager>().AccruingAwards(id));
    EXPECT_EQ(Get<Kerfuzz::Economy::EconomyManager>().SoftMoney(), soft);

    // A new period sends the update, so rows on screen refill with the new tasks.
    int updates = 0;
    Get<EventManager>().Subscribe<Kerfuzz::Event::DailyQuestUpdateEvent>(this, [&] { ++updates; });
    // Called directly, so the test doesn't have to wait for the current period to end.
    Get<Kerfuzz::DailyQuests::DailyQuestsManager>().CreateQuests();
    EXPECT_EQ(updates, 1);
    Get<EventManager>().Unsubscribe<Kerfuzz::Event::DailyQuestUpdateEvent>(this);
}

TEST_F(ShopFlow, APlayedSessionCountsItsQuestsAndRaisesTheBattlePass) {
    // Must be set before Run, which starts the game on these assets.
    assetsDir_ = KerfuzzTest::TestCourseAssets((dataDir_ / "course").string()).string();
    Run();
    KerfuzzTest::UseTestCourse(game_->Get<Kerfuzz::Level::LevelConfig>());
    // Tasks of the kinds a session counts.
    auto& config = const_cast<Kerfuzz::DailyQuests::DailyQuestsConfig&>(Get<Kerfuzz::DailyQuests::DailyQuestsConfig>());
    using Kerfuzz::DailyQuests::TypeDailyQuest;
    // Three tasks and a count of three mean the draw has to take them all. "play" is finished by
    // one session and pays 40, while the target of 9 for "rounds" leaves its count room to follow
    // the rounds won.
    config.DailyQuests = {{"play", TypeDailyQuest::PlaySession, 1, "", {{{Kerfuzz::Level::TypeReward::SoftMoney, 40}}}},
                          {"rounds", TypeDailyQuest::WinRound, 9, "", {}},
                          {"ads", TypeDailyQuest::WatchAd, 5, "", {}}};
    config.CountDailyQuests = 3;
    auto& quests = Get<Kerfuzz::DailyQuests::DailyQuestsManager>();
    // Run has already drawn tasks from the unedited config, so they are drawn again from the list
    // above.
    quests.CreateQuests();
    ASSERT_TRUE(game_->LoadMainScene());
    Kerfuzz::App::Autopilot pilot(game_->container(), Kerfuzz::App::Autopilot::Policy{}, 1);
    // At most 36000 frames of 1/60 s, that is 600 seconds of game time, so a session that gets
    // stuck fails the assertion below instead of running forever.
    for (int i = 0; i < 60 * 600 && !pilot.Done(); ++i) {
        Engine::Loop::RunFrame(1.0f / 60);
        pilot.Tick();
    }
    ASSERT_TRUE(pilot.Done());
    EXPECT_EQ(quests.GetDailyQuestData("play")->Count, 1);
    EXPECT_EQ(quests.GetDailyQuestData("rounds")->Count,
              static_cast<int>(Get<Kerfuzz::Level::LevelManager>().WinLevels().size()));
    EXPECT_GT(Get<Kerfuzz::BattlePass::BattlePassManager>().ExpCount(), 0);
    // Read after the session, so that soft money earned while playing doesn't blur the 40 paid by
    // the quest.
    const int soft = Economy().SoftMoney();
    EXPECT_TRUE(quests.AccruingAwards("play"));
    EXPECT_FALSE(quests.AccruingAwards("play"));
    EXPECT_EQ(Economy().SoftMoney(), soft + 40);
}

TEST_F(ShopFlow, APaidPackIsDeliveredByItsStoreIdAndAWipeRestoresPacksAndNoAds) {
    Run();
    auto& iap = Get<IAP::InAppManager>();
    ASSERT_EQ(Shop().ActivePacks().at(0)->IdPack, "starter_pack");
    Shop().BuyPack("starter_pack");
    // BuyPack returns before the pack is delivered, so the contents are checked only once its id
    // is in the save data.
    ASSERT_TRUE(RunUntil([&] { return Shop().SaveData()->BoughtPackIds->size() == 1; }));
    EXPECT_EQ(Economy().SoftMoney(), 2000);
    EXPECT_EQ(Economy().HardMoney(), 100);
    EXPECT_TRUE(Get<Kerfuzz::Skins::SkinsManager>().IsSkinOpen("BodyLava"));
    EXPECT_FALSE(Get<Kerfuzz::Ad::AdManager>().IsAdOn());
    EXPECT_EQ(Shop().ActivePacks().at(0)->IdPack, "pro_pack") << "after a purchase the paying players' pack";

    bool bought = false;
    // No failure callback is given; a failed purchase would leave bought false and show up as the
    // wait running out.
    iap.BuyProductID(IAP::InAppManager::NO_ADS_ID, [&](const IAP::StoreProduct&) { bought = true; }, {});
    ASSERT_TRUE(RunUntil([&] { return bought; }));
    EXPECT_TRUE(iap.IsBough(IAP::InAppManager::NO_ADS_ID));

    // The wipe takes the game's own save but not the store's account, so what the next run owns
    // has to be rebuilt from the purchases recorded there.
    WipeGameData();
    Run();
    EXPECT_FALSE(Get<Kerfuzz::Ad::AdManager>().IsAdOn()) << "no-ads comes back with the store";
    EXPECT_EQ(*Shop().SaveData()->BoughtPackIds, std::vector<std::string>{"starter_pack"});
    EXPECT_TRUE(Get<Kerfuzz::Skins::SkinsManager>().IsSkinOpen("BodyLava"));
    bool restored = false;
    // The callback passes on ok itself, so a restore that reports failure also lets the wait run
    // out.
    Get<IAP::InAppManager>().RestorePurchases([&](bool ok) { restored = ok; });
    ASSERT_TRUE(RunUntil([&] { return restored; }));
    EXPECT_EQ(Shop().SaveData()->BoughtPackIds->size(), 1u) << "a restore never hands a pack out twice";
}

TEST_F(ShopFlow, CallbacksBelongToTheirPurchaseAndASecondPurchaseWhileOneIsOpenIsRefused) {
    // Set before Run: the store cancels the first purchase it handles and accepts the second. A
    // purchase refused because another is open uses up no answer, so the later retry of the large
    // one gets the "ok".
    Kerfuzz::DeploymentSettings::Set("SandboxStore", "cancel,ok");
    Run();
    auto& iap = Get<IAP::InAppManager>();
    std::vector<std::string> log;
    iap.BuyProductID("kerfuzz.hard.small", [&](const IAP::StoreProduct&) { log.push_back("small ok"); },
                     [&](const std::string&, IAP::PurchaseFailureReason r) { log.push_back("small " + std::to_string(int(r))); });
    iap.BuyProductID("kerfuzz.hard.large", [&](const IAP::StoreProduct&) { log.push_back("large ok"); },
                     [&](const std::string&, IAP::PurchaseFailureReason r) { log.push_back("large " + std::to_string(int(r))); });
    ASSERT_TRUE(RunUntil([&] { return log.size() == 2; }));
    // The refusal, reason 1, is logged before the cancel, reason 4, although the small purchase
    // was started first. Each reason reaches the callback of its own purchase.
    EXPECT_EQ(log, (std::vector<std::string>{"large 1", "small 4"})) << "refused at once; then the cancel";
    EXPECT_EQ(Economy().HardMoney(), 0);
    // The key is "inapp_" plus the product id and is set to 1 on delivery, so a cancelled purchase
    // must leave none.
    EXPECT_FALSE(Engine::PreferencesStore::Instance().HasKey("inapp_kerfuzz.hard.small"));

    // Logs the bare product id, which can't be mistaken for the "large ok" of the request refused
    // earlier.
    iap.BuyProductID("kerfuzz.hard.large", [&](const IAP::StoreProduct& p) { log.push_back(p.definition.id); }, {});
    ASSERT_TRUE(RunUntil([&] { return log.size() == 3; }));
    EXPECT_EQ(log.back(), "kerfuzz.hard.large");
    EXPECT_EQ(Economy().HardMoney(), 600);
    EXPECT_EQ(Engine::PreferencesStore::Instance().GetInt("inapp_kerfuzz.hard.large"), 1);
}

TEST_F(ShopFlow, APurchaseCutOffByAKillIsDeliveredOnceAtTheNextStart) {
    // In this style the child process runs the test again from its beginning instead of continuing
    // from a bare fork, so any line placed before EXPECT_EXIT runs in the child too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // SIGKILL can't be caught, so no destructor or exit handler gets to save or deliver anything.
    // If no transaction opens within 600 frames, the child exits with 3 and the expectation fails,
    // so the test can't pass without the cut-off having happened.
    EXPECT_EXIT(
        {
            Run();
            auto& iap = Get<IAP::InAppManager>();
            iap.BuyProductID("kerfuzz.hard.medium", {}, {});
            // Paid in the store's account, not yet delivered to the game: the process dies.
            Engine::Loop::RunUntil([&] { return !iap.Store().OpenTransactions().empty(); }, 600);
            if (!iap.Store().OpenTransactions().empty()) raise(SIGKILL);
            std::exit(3);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    // The parent starts on what the child left behind: an open transaction that start-up has to
    // deliver.
    Run();
    EXPECT_EQ(Economy().HardMoney(), 200) << "180 + 20 bonus, delivered at start";
    EXPECT_TRUE(Get<IAP::InAppManager>().Store().OpenTransactions().empty());
    // The transaction was closed by the delivery, so another start finds nothing to hand out.
    Run();
    EXPECT_EQ(Economy().HardMoney(), 200) << "and only once";
}

TEST_F(ShopFlow, RestoreAnswersAlsoWhenTheStoreIsNotThere) {
    // Has to be set before Run, since the store is initialised during start-up.
    Kerfuzz::DeploymentSettings::Set("SandboxStoreInit", "fail");
    Run(false);
    auto& iap = Get<IAP::InAppManager>();
    Engine::Loop::RunFrames(60);
    EXPECT_FALSE(iap.IsInitialized());
    int answers = 0;
    // Starts as true, so the false checked below can only come from the callback.
    bool result = true;
    iap.RestorePurchases([&](bool ok) {
        ++answers;
        result = ok;
    });
    // No frame runs between the call and this check, so the answer must come within
    // RestorePurchases itself and exactly once.
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(result);
    // Without a store there is no product to read from, so the price text is a placeholder and the
    // numeric price is -1, which can't be taken for a real or a free price.
    EXPECT_EQ(iap.GetPrice("noads"), "Waiting");
    EXPECT_FLOAT_EQ(iap.GetPriceWichoutCurrency("noads"), -1.0f);
}

}  // namespace
