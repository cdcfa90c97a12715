// The shop's screens on the real main scene: what a click does once, where a missing or unaffordable
// skin leads, what a reused slot shows, the wardrobe's groups, and the reward popups.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progression/BattlePassConfig.h"
#include "progression/BattlePassManager.h"
#include "progression/BattlePassRewardPopup.h"
#include "progression/ConfirmationSkin.h"
#include "progression/EconomyManager.h"
#include "progression/GameFixture.h"
#include "progression/ProductConfig.h"
#include "progression/PlayerManager.h"
#include "progression/ShopManager.h"
#include "progression/SkinsConfig.h"
#include "progression/SkinsManager.h"
#include "ui/ShopWindow.h"
#include "ui/SkinsWindow.h"
#include "ui/WindowManager.h"

namespace {

using Kerfuzz::Economy::TypePayment;
using Kerfuzz::UI::MainSceneWindows;

// The shop, confirmation, wardrobe and reward popup are driven by clicks inside the game that
// GameFixture provides. SetUp loads the main scene and then starts two recordings on the event
// bus: sounds_ for the sound names played and asked_ for the windows requested. Tests compare
// these with the services' state, such as money and opened skins, to tell one action from several.
// Open sends a window request and runs a frame, while Click runs none, so a click's effects are
// expected at once.
class ShopScreens : public KerfuzzTest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Run();
        ASSERT_TRUE(game_->LoadMainScene());
        Engine::Loop::RunFrames(2);
        main_ = Engine::SceneManager::GetSceneByName("Main");
        ASSERT_NE(main_, nullptr);
        // Subscribed after the scene has loaded and run, so start-up sounds and window requests
        // aren't in the lists.
        Bus().Subscribe<Game_PlaySound>(this, [this](Game_PlaySound& e) {
            // The pointer form of any_cast gives null for a name of another type, which is skipped
            // instead of throwing.
            if (const auto* name = std::any_cast<std::string>(&e.Name)) sounds_.push_back(*name);
        });
        // The windows asked for by the screens themselves (the test asks for the confirmation).
        Bus().Subscribe<Kerfuzz::UI::ChangeWindow>(this, [this](Kerfuzz::UI::ChangeWindow& e) {
            if (e.Type != MainSceneWindows::ConfirmationSkin) asked_.push_back(e);
        });
    }
    void TearDown() override {
        // Both handlers capture this, so they are removed while the fixture's game and its bus
        // still exist.
        Bus().Unsubscribe<Game_PlaySound>(this);
        Bus().Unsubscribe<Kerfuzz::UI::ChangeWindow>(this);
        GameFixture::TearDown();
    }
    EventManager& Bus() { return Get<EventManager>(); }
    template <class T>
    T* Find() {
        // Returns the first match in scene order. Inactive objects are searched too, because a
        // window may be hidden when the test looks for it.
        for (auto* root : main_->GetRootGameObjects())
            for (auto* c : root->GetComponentsInChildren<T>(true)) return c;
        return nullptr;
    }
    // The parameter travels as std::any, so its type isn't checked here: the confirmation takes a
    // skin id as a string, and by default it is empty.
    void Open(MainSceneWindows type, std::any param = {}) {
        Bus().Send(Kerfuzz::UI::ChangeWindow{type, true, std::move(param)});
        Engine::Loop::RunFrames(1);
    }
    // A null button fails the test and returns before the press.
    static void Click(Engine::UI::Button* b) {
        ASSERT_NE(b, nullptr);
        b->Press();
    }
    int Count(const std::string& sound) const { return static_cast<int>(std::count(sounds_.begin(), sounds_.end(), sound)); }
    Kerfuzz::Shop::ShopManager& Shop() { return Get<Kerfuzz::Shop::ShopManager>(); }

    Engine::Scene* main_ = nullptr;
    std::vector<std::string> sounds_;
    std::vector<Kerfuzz::UI::ChangeWindow> asked_;
};

// Takes one window through three states: too little money, enough for three purchases, and a skin
// already owned.
TEST_F(ShopScreens, TheConfirmationBuysOncePerClickAndOnlyWhatItCanPay) {
    auto* window = Find<Kerfuzz::Shop::ConfirmationSkin>();
    ASSERT_NE(window, nullptr);
    const std::string id = Shop().RegularItemSkins().at(0).IdSkin;
    const int price = Shop().GetPrice(id, TypePayment::SoftMoney);
    Open(MainSceneWindows::ConfirmationSkin, id);
    ASSERT_EQ(Get<Kerfuzz::UI::WindowManager>().ActiveWindow(), window);

    // Short of money: the dialog leads to the shop's money offers.
    Click(window->BuySoftButton);
    auto* dialog = window->ConfirmSkinPanel;
    ASSERT_TRUE(dialog->gameObject().activeSelf());
    Click(dialog->BuyButton);
    ASSERT_FALSE(asked_.empty());
    EXPECT_EQ(asked_.back().Type, MainSceneWindows::Shop);
    // any_cast throws unless the parameter is an int, which also fails the test.
    EXPECT_EQ(std::any_cast<int>(asked_.back().Param), 1);
    EXPECT_EQ(Count("purchase"), 0);

    // The last click asked for the shop, so the confirmation is opened again for the same skin.
    Open(MainSceneWindows::ConfirmationSkin, id);
    Get<Kerfuzz::Economy::EconomyManager>().AddSoftMoney(price * 3);
    // Opened three times: the buy button still holds one action.
    for (int i = 0; i < 3; ++i) Click(window->BuySoftButton);
    Click(dialog->BuyButton);
    // Three prices added and one spent leave two, so the balance started at zero. Had each of the
    // three clicks added its own buy action, one press could have charged more than once.
    EXPECT_EQ(Get<Kerfuzz::Economy::EconomyManager>().SoftMoney(), price * 2);
    EXPECT_EQ(Count("purchase"), 1);
    EXPECT_TRUE(Get<Kerfuzz::Skins::SkinsManager>().IsSkinOpen(id));
    EXPECT_FALSE(dialog->gameObject().activeSelf()) << "the opened skin closes the dialog";
    // The window turns from offer to owned without being opened again.
    EXPECT_TRUE(window->OwnerObject->activeSelf());
    EXPECT_TRUE(window->PutOnSkinButton->gameObject().activeSelf());
    // A second press on a stale button: nothing bought, no purchase sound.
    Click(dialog->BuyButton);
    EXPECT_EQ(Get<Kerfuzz::Economy::EconomyManager>().SoftMoney(), price * 2);
    EXPECT_EQ(Count("purchase"), 1);
}

// The way back depends on what is wrong. A non-empty id that can't be bought leads to the shop,
// while a parameter that is no id at all, 42 or an empty string, leads to the main menu.
TEST_F(ShopScreens, TheConfirmationSendsBackAMissingSkinOrABadParameter) {
    struct Case {
        std::any param;
        MainSceneWindows back;
    };
    const std::string notOffered = "DefaultFace";
    for (const Case& c : {Case{std::string("NoSuchSkin"), MainSceneWindows::Shop}, Case{notOffered, MainSceneWindows::Shop},
                          Case{42, MainSceneWindows::MainMenu}, Case{std::string(), MainSceneWindows::MainMenu}}) {
        // Cleared for each case, so a size of one means this case sent a single request. The
        // confirmation request itself isn't recorded.
        asked_.clear();
        Open(MainSceneWindows::ConfirmationSkin, c.param);
        ASSERT_EQ(asked_.size(), 1u);
        EXPECT_EQ(asked_.back().Type, c.back);
    }
}

TEST_F(ShopScreens, AReusedPackSlotNeverShowsThePreviousPacksItems) {
    auto* panel = Find<Kerfuzz::UI::PackPanel>();
    ASSERT_NE(panel, nullptr);
    // With four icons or more, the first pack fills places that the second must hide.
    ASSERT_GE(panel->PackItemIcons.size(), 4u);
    const auto& packs = Get<Kerfuzz::Shop::ProductConfig>().Packs;
    const auto& four = packs.at(0).PackItems;   // money, money, skin, no ads
    const auto& three = packs.at(2).PackItems;  // money, skin, skin
    panel->Setting(four, "Pack.Starter.Name", "$1", "starter_pack");
    // One item after four: icon 0 stays on, and those from 1 up must go off.
    panel->Setting({three.at(0)}, "Pack.Champion.Name", "$2", "champion_pack");
    EXPECT_TRUE(panel->PackItemIcons[0]->gameObject().activeSelf());
    for (size_t i = 1; i < panel->PackItemIcons.size(); ++i)
        EXPECT_FALSE(panel->PackItemIcons[i]->gameObject().activeSelf()) << i;
    EXPECT_EQ(panel->IdPack(), "champion_pack");
}

TEST_F(ShopScreens, TheShopListsDiscountsFirstAndNeverCountsPlaceholdersBelowZero) {
    auto* shop = Find<Kerfuzz::UI::ShopWindow>();
    ASSERT_NE(shop, nullptr);
    // The cast edits the shared config object itself, so the shop works with the new count. It has
    // to happen before the window opens.
    auto& config = const_cast<Kerfuzz::Shop::ProductConfig&>(Get<Kerfuzz::Shop::ProductConfig>());
    config.CountRegularSkin = 0;  // fewer places than the offer: no placeholder may count below zero
    Open(MainSceneWindows::Shop);
    for (auto* placeholder : shop->RegularCSObjects) EXPECT_FALSE(placeholder->activeSelf());
    // One flag for each visible panel, in list order. Hidden panels are left out, as their flags
    // would disturb the order check.
    std::vector<bool> discounts;
    for (auto* panel : shop->RegularProducts)
        if (panel->gameObject().activeSelf()) discounts.push_back(panel->DiscontPanel->activeSelf());
    ASSERT_FALSE(discounts.empty());
    // With greater, true sorts before false: true, true, false passes and true, false, true fails.
    EXPECT_TRUE(std::is_sorted(discounts.begin(), discounts.end(), std::greater<>())) << "discounted first";

    Kerfuzz::UI::ShopWindow::ShopProduct common{{"a", false}, Get<Kerfuzz::Skins::SkinsConfig>().GetSkin("BodyRed")};
    Kerfuzz::UI::ShopWindow::ShopProduct legendary{{"b", true}, Get<Kerfuzz::Skins::SkinsConfig>().GetSkin("BodyGold")};
    Kerfuzz::UI::ShopWindow::ShopProduct rare{{"c", false}, Get<Kerfuzz::Skins::SkinsConfig>().GetSkin("BodyPurple")};
    // A negative result places the left product earlier. The one with its flag set beats the
    // common one, and between two without it common goes before rare.
    EXPECT_LT(legendary.CompareTo(common), 0);
    EXPECT_LT(common.CompareTo(rare), 0);
}

TEST_F(ShopScreens, TheWardrobeSkipsEmptyGroupsGrowsLongOnesAndMovesTheWornMark) {
    auto* skins = Find<Kerfuzz::UI::SkinsWindow>();
    ASSERT_NE(skins, nullptr);
    const auto& config = Get<Kerfuzz::Skins::SkinsConfig>();
    // With every emotion skin opened, the for-sale and closed groups are empty, so their headers
    // must disappear.
    for (const auto& skin : config.EmotionSkins) Get<Kerfuzz::Skins::SkinsManager>().TryOpenSkin(skin.IdSkin);
    Open(MainSceneWindows::Skins);
    skins->OpenEmotionSkin();
    EXPECT_TRUE(skins->OpenHeader->activeSelf());
    EXPECT_FALSE(skins->ShopHeader->activeSelf());
    EXPECT_FALSE(skins->CloseHeader->activeSelf());
    // The list may hold hidden spare panels, so only active ones are counted.
    int shown = 0;
    for (auto* panel : skins->HeaderSkinPanels) shown += panel->gameObject().activeSelf();
    EXPECT_EQ(shown, static_cast<int>(config.EmotionSkins.size())) << "copies of the group's panel for every skin";

    Kerfuzz::UI::SkinPanel* first = skins->HeaderSkinPanels.at(0);
    Kerfuzz::UI::SkinPanel* second = skins->HeaderSkinPanels.at(1);
    // The first skin is put on beforehand, so that the second click has a mark to move. Otherwise
    // the first icon being off would prove nothing.
    Click(first->ButtonOf());
    Click(second->ButtonOf());
    EXPECT_FALSE(first->UseIcon->activeSelf());
    EXPECT_TRUE(second->UseIcon->activeSelf());
    // The player's data must agree with the mark on the panel.
    EXPECT_TRUE(Get<Kerfuzz::Player::PlayerManager>().IsSkinActive(second->SkinId()));
    EXPECT_FALSE(skins->ShopOpenBtn->gameObject().activeSelf());
}

TEST_F(ShopScreens, TwoLevelsAtOnceShowTwoPopupsThatCloseOnTheirOwn) {
    auto& pool = Get<BattlePassRewardPopup::Pool>();
    // Counts are taken relative to this, so popups already active wouldn't upset them.
    const size_t before = pool.NumActive();
    Get<Kerfuzz::BattlePass::BattlePassManager>().AddPoint(260);  // past 100 and 250
    ASSERT_EQ(pool.NumActive(), before + 2);
    std::vector<BattlePassRewardPopup*> shown;
    // Searches the whole world, since a pooled popup need not sit under the main scene's roots as
    // Find requires.
    for (auto* go : Engine::World::Get().AllObjects())
        if (auto* p = go->GetComponent<BattlePassRewardPopup>(); p && go->activeSelf()) shown.push_back(p);
    ASSERT_EQ(shown.size(), 2u);
    // Different types show that each popup kept its own reward, not the last one given to both.
    EXPECT_NE(shown[0]->CurReward().Type, shown[1]->CurReward().Type);
    Click(shown[0]->GetBtn);
    Click(shown[0]->closeBtn);  // a second close of the same popup returns nothing twice
    EXPECT_EQ(pool.NumActive(), before + 1);
    EXPECT_TRUE(shown[1]->gameObject().activeSelf());
    Click(shown[1]->GetBtn);
    EXPECT_EQ(pool.NumActive(), before);
    // A lower bound: at least one sound for each popup, and more are allowed.
    EXPECT_GE(Count("award"), 2);
}

}  // namespace
