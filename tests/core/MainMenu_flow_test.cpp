// The main scene's buttons through the real scene data: Play starts a series, the level-select list
// starts one chosen level.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "app/Composition.h"
#include "core/Configs.h"
#include "core/GameManager.h"
#include "core/LevelConfig.h"
#include "core/LevelManager.h"
#include "core/SelectMapPanel.h"
#include "core/SelectMapUnit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/io/PreferencesStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/Text.h"
#include "ui/LocalizationWrapper.h"

namespace {

// Runs the menu on the real assets, so the object paths used in the tests must match the scene
// data.
class MainMenuTest : public ::testing::Test {
protected:
    // The preference store is opened before the composition is built. A failed scene load is fatal
    // here, so the test body is skipped.
    void SetUp() override {
        Kerfuzz::App::ResetEngine();
        // Nothing listens there: the time service falls back at once, with no name lookups.
        Kerfuzz::Configs::SetUrlTimeServers("http://127.0.0.1:1/api/timezone/Etc/UTC", "http://127.0.0.1:1/api/json/utc/now");
        Kerfuzz::App::Composition::Options o;
        o.dataDir = (std::filesystem::temp_directory_path() / ("kerfuzz_menu_" + std::to_string(getpid()))).string();
        o.assetsDir = KERFUZZ_ASSETS_DIR;
        o.openPreferences = false;
        Engine::PreferencesStore::Open(":memory:");
        game_ = std::make_unique<Kerfuzz::App::Composition>(o);
        ASSERT_TRUE(game_->LoadMainScene());
        // Two frames let the scene's components start before a test presses any button.
        Engine::Loop::RunFrames(2);
        main_ = Engine::SceneManager::GetSceneByName("Main");
    }
    // The composition goes first, so that nothing is using the data folder when it is removed.
    void TearDown() override {
        game_.reset();
        std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("kerfuzz_menu_" + std::to_string(getpid())));
    }
    // A fatal assertion cannot be used in a function that returns a value, so a missing object is
    // reported with its path by EXPECT_NE.
    Engine::UI::Button& ButtonAt(const char* path) {
        Engine::GameObject* go = main_->Find(path);
        EXPECT_NE(go, nullptr) << path;
        return *go->GetComponent<Engine::UI::Button>();
    }

    std::unique_ptr<Kerfuzz::App::Composition> game_;
    Engine::Scene* main_ = nullptr;
};

TEST_F(MainMenuTest, PlayStartsASeriesSession) {
    ButtonAt("MenuCanvas/TopPanel/PlayButton").Press();
    auto& levels = game_->Get<Kerfuzz::Level::LevelManager>();
    EXPECT_TRUE(levels.IsSessionStart());
    // The length is compared with the loaded configuration, so changing the number of levels in
    // the data does not break the test.
    EXPECT_EQ(levels.CountLevelSession(), game_->Get<Kerfuzz::Level::LevelConfig>().CountLevelInSession);
    EXPECT_EQ(game_->Get<Kerfuzz::Game::GameManager>().CurrentGameMode(), Kerfuzz::Game::GameMode::Series);
}

TEST_F(MainMenuTest, TheLevelListHasOneEntryPerSoloLevelAndPlaysTheChosenOne) {
    Engine::GameObject* panel = main_->Find("MenuCanvas/SelectMapPanel");
    Engine::GameObject* top = main_->Find("MenuCanvas/TopPanel");
    // The panel must start hidden, or the check after the press would prove nothing.
    ASSERT_FALSE(panel->activeSelf());
    ButtonAt("MenuCanvas/TopPanel/LevelsButton").Press();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(top->activeSelf());
    Engine::Loop::RunFrames(2);  // the panel builds its list when it starts

    auto* list = panel->GetComponent<Kerfuzz::Level::SelectMapPanel>();
    const auto& config = game_->Get<Kerfuzz::Level::LevelConfig>();
    ASSERT_EQ(list->Maps().size(), config.LevelSoloInfos.size());
    // Each entry shows its level's name in the player's language.
    const auto& second = *list->Maps()[1];
    // The solo entry supplies the level's id, and the display name is looked up in the common
    // catalogue by that id.
    const Kerfuzz::Level::CommonLevelInfo* info = config.GetCommonInfo(config.LevelSoloInfos[1].IdLevel);
    ASSERT_NE(info, nullptr);
    // The translation has to exist, so that the comparison below checks a real text.
    ASSERT_TRUE(Kerfuzz::Localization::LocalizationWrapper::IsExistLoc(info->LevelName)) << info->LevelName;
    EXPECT_EQ(second.lable->GetComponent<Engine::UI::Text>()->text, Kerfuzz::Localization::LocalizationWrapper::GetLoc(info->LevelName));
    second.playBtn->Press();
    auto& levels = game_->Get<Kerfuzz::Level::LevelManager>();
    EXPECT_TRUE(levels.IsSessionStart());
    EXPECT_EQ(levels.CurLevel(), info->IdLevel);
    // A level chosen from the list makes a session of one, unlike the series started by Play.
    EXPECT_EQ(levels.CountLevelSession(), 1);
    EXPECT_EQ(game_->Get<Kerfuzz::Game::GameManager>().CurrentGameMode(), Kerfuzz::Game::GameMode::SoloMap);

    // Back undoes what the levels button did: the list is hidden and the top panel returns.
    ButtonAt("MenuCanvas/SelectMapPanel/BackButton").Press();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(top->activeSelf());
}

}  // namespace
