// The session result window in the real loading scene over the reloaded main scene: the levels,
// rewards and balances it shows after a won and a lost session, the doubling offer, and the way
// back to the main menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/Composition.h"
#include "core/Configs.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "core/Reward.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/io/PreferencesStore.h"
#include "engine/routines/Routines.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "monetisation/DoublingRewardManager.h"
#include "presentation/ResultWindow.h"
#include "progression/EconomyManager.h"
#include "progression/PlayerManager.h"
#include "ui/Window.h"
#include "ui/WindowManager.h"

namespace {

using Kerfuzz::Game::GameManager;
using Kerfuzz::Level::LevelManager;
using Kerfuzz::UI::ResultWindow;

class ResultWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Kerfuzz::App::ResetEngine();
        Kerfuzz::Configs::SetUrlTimeServers("http://127.0.0.1:1/a", "http://127.0.0.1:1/b");
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("kerfuzz_result_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    "_" + std::to_string(getpid()));
        std::filesystem::remove_all(dataDir_);
        Kerfuzz::App::Composition::Options o;
        o.dataDir = dataDir_.string();
        o.assetsDir = KERFUZZ_ASSETS_DIR;
        game_ = std::make_unique<Kerfuzz::App::Composition>(o);
        gm_ = &game_->Get<GameManager>();
        lm_ = &game_->Get<LevelManager>();
        economy_ = &game_->Get<Kerfuzz::Economy::EconomyManager>();
        ASSERT_TRUE(game_->LoadMainScene());
        economy_->AddSoftMoney(1000);
        economy_->AddHardMoney(7);
    }
    void TearDown() override {
        game_.reset();
        Engine::PreferencesStore::Open(":memory:");
        std::filesystem::remove_all(dataDir_);
    }
    // Plays a session's outcome straight through the level service, then returns through the
    // loading scene as the game flow does after the last level.
    void FinishSession(int wins, bool lose) {
        lm_->StartSession();
        auto& player = game_->Get<Kerfuzz::Player::PlayerManager>();
        for (int i = 0; i < wins; ++i) {
            player.SetPlace(i);
            lm_->WinLevel();
        }
        if (lose) lm_->LoseLevel();
        ASSERT_TRUE(lm_->IsSessionComplite());
        softBefore_ = economy_->SoftMoney();
        // The menu went when the session began; it comes back behind the result.
        Engine::Routines::Start(gm_, [](GameManager* gm) -> Engine::Routine {
            co_await gm->UnloadScene(GameManager::MAIN_SCENE);
            co_await gm->LoadMainScene();
        }(gm_));
        ASSERT_TRUE(RunUntil([] { return ResultWindow::Current() != nullptr; }));
        window_ = ResultWindow::Current();
    }
    bool RunUntil(const std::function<bool()>& cond, int maxFrames = 900) {
        for (int i = 0; i < maxFrames && !cond(); ++i) Engine::Loop::RunFrame(1.0f / 60);
        return cond();
    }
    bool Shown(Engine::Component* c) { return c && c->gameObject().activeInHierarchy(); }
    bool Shown(Engine::GameObject* go) { return go && go->activeInHierarchy(); }
    int SoftShown() { return std::stoi(window_->SoftText->text); }
    int TotalOf(Kerfuzz::Level::TypeReward type) {
        int total = 0;
        for (const auto& b : lm_->GetFinalRewards())
            for (const auto& r : b.Rewards)
                if (r.Type == type) total += r.Count;
        return total;
    }
    int ShownSummaries() {
        int n = 0;
        for (auto* e : window_->SummaryElements) n += Shown(e);
        return n;
    }
    void ExpectBackInTheMenu() {
        ASSERT_TRUE(RunUntil([&] { return gm_->ActiveScenes() == std::vector<std::string>{"Main"}; }));
        auto* active = game_->Get<Kerfuzz::UI::WindowManager>().ActiveWindow();
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->Type(), Kerfuzz::UI::MainSceneWindows::MainMenu);
        EXPECT_TRUE(gm_->IsResultClose());
    }

    std::filesystem::path dataDir_;
    std::unique_ptr<Kerfuzz::App::Composition> game_;
    GameManager* gm_ = nullptr;
    LevelManager* lm_ = nullptr;
    Kerfuzz::Economy::EconomyManager* economy_ = nullptr;
    ResultWindow* window_ = nullptr;
    int softBefore_ = 0;
};

TEST_F(ResultWindowTest, AWonSessionCountsUpFromBeforeAndAFreeDoublingIsTheWayOut) {
    FinishSession(3, false);
    const int soft = TotalOf(Kerfuzz::Level::TypeReward::SoftMoney);
    ASSERT_GT(soft, 0);
    EXPECT_EQ(SoftShown(), softBefore_ - soft);
    EXPECT_EQ(ShownSummaries(), 0);
    ASSERT_TRUE(RunUntil([&] { return Shown(window_->AdButton); }));
    EXPECT_EQ(ShownSummaries(), 3);
    EXPECT_EQ(window_->SoftReward->CountText->text, std::to_string(soft));
    EXPECT_TRUE(Shown(window_->BattlePassReward));
    EXPECT_FALSE(Shown(window_->HardReward));
    EXPECT_EQ(SoftShown(), softBefore_);
    EXPECT_FALSE(Shown(window_->AdIcon));  // free: no advertisement mark
    // Won with a free doubling: the menu button waits for the doubling.
    RunUntil([] { return false; }, 400);
    EXPECT_FALSE(Shown(window_->MainMenuButton));

    const int offered = game_->Get<Kerfuzz::DoublingReward::DoublingRewardManager>().GetModifiers();
    ASSERT_TRUE(window_->PressDoubling());
    // Credited at once, by the multiplier that was shown.
    EXPECT_EQ(economy_->SoftMoney(), softBefore_ + soft * (offered - 1));
    EXPECT_EQ(SoftShown(), economy_->SoftMoney());
    EXPECT_FALSE(Shown(window_->AdButton));
    ASSERT_TRUE(RunUntil([&] { return Shown(window_->MainMenuButton); }));
    EXPECT_EQ(window_->SoftReward->CountText->text, std::to_string(soft * offered));
    ASSERT_TRUE(window_->PressMainMenu());
    ExpectBackInTheMenu();
    EXPECT_EQ(economy_->SoftMoney(), softBefore_ + soft * (offered - 1));
}

TEST_F(ResultWindowTest, AFreeDoublingClosedAtOnceCreditsExactlyOnce) {
    FinishSession(3, false);
    const int soft = TotalOf(Kerfuzz::Level::TypeReward::SoftMoney);
    ASSERT_TRUE(RunUntil([&] { return Shown(window_->AdButton); }));
    const int offered = game_->Get<Kerfuzz::DoublingReward::DoublingRewardManager>().GetModifiers();
    ASSERT_TRUE(window_->PressDoubling());
    // A second grant while the window is still up doubles nothing more.
    game_->Get<EventManager>().Send<Kerfuzz::Event::DoublingRewardEvent>();
    Engine::Loop::RunFrame(1.0f / 60);
    // Closed while the panel still counts up, without the button (its scene going away).
    window_->gameObject().SetActive(false);
    gm_->OnCloseResult();
    ExpectBackInTheMenu();
    EXPECT_EQ(economy_->SoftMoney(), softBefore_ + soft * (offered - 1));
    // The free use is spent and saved: the next one would need an advertisement.
    EXPECT_FALSE(game_->Get<Kerfuzz::DoublingReward::DoublingRewardManager>().IsFree());
}

TEST_F(ResultWindowTest, ALostSessionShowsTheWonLevelsThenTheLostOneAndLeadsBackToTheMenu) {
    FinishSession(1, true);
    const int soft = TotalOf(Kerfuzz::Level::TypeReward::SoftMoney);
    ASSERT_TRUE(RunUntil([&] { return Shown(window_->MainMenuButton); }));
    EXPECT_EQ(ShownSummaries(), 2);
    const auto fall = lm_->GetLevelFallLevel();
    ASSERT_TRUE(fall.has_value());
    EXPECT_EQ(window_->SummaryElements[1]->Icon->sprite.name, fall->Icon);
    EXPECT_EQ(window_->SummaryElements[0]->Icon->sprite.name, lm_->GetImagesLevel().at(0).Icon);
    EXPECT_EQ(SoftShown(), softBefore_);
    EXPECT_EQ(window_->SoftReward->CountText->text, std::to_string(soft));
    EXPECT_EQ(std::stoi(window_->HardText->text), 7);
    ASSERT_TRUE(window_->PressMainMenu());
    ExpectBackInTheMenu();
    EXPECT_EQ(economy_->SoftMoney(), softBefore_);
}

TEST_F(ResultWindowTest, LeavingDuringThePresentationCompletesIt) {
    FinishSession(1, true);
    // The button only shows once the main scene stands; the player leaves early through it.
    ASSERT_TRUE(RunUntil([&] { return gm_->IsMainLoad(); }));
    window_->OnMainMenu();
    EXPECT_EQ(SoftShown(), softBefore_);
    int summaries = 0;
    for (auto* e : window_->SummaryElements) summaries += e->gameObject().activeSelf();
    EXPECT_EQ(summaries, 2);
    EXPECT_TRUE(window_->SoftReward->gameObject().activeSelf());
    ExpectBackInTheMenu();
}

}  // namespace
