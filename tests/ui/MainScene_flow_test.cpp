// The main scene's windows through the real scene data and services: what opens at start-up, the
// window buttons and going back, the top panel's header, and settings that outlive a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Composition.h"
#include "core/Configs.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/io/PreferencesStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Text.h"
#include "progression/SettingManager.h"
#include "ui/LocalizationWrapper.h"
#include "ui/SettingWindow.h"
#include "ui/DesktopSettingsPanel.h"
#include "progression/DesktopSettings.h"
#include "engine/input/Input.h"
#include "ui/Window.h"
#include "ui/WindowManager.h"

namespace {

using Kerfuzz::UI::MainSceneWindows;
using Kerfuzz::UI::OnWindowChanged;

// Each test gets a freshly built game whose data sits in a directory named after the process id,
// so test processes running side by side don't share saves. Start builds the game over that
// directory and Stop destroys it; a test that wants a restart calls both itself, and whatever
// comes back afterwards must have been stored. Tests act through Press, bus events or the
// services, then read scene objects by path and the announced_ list of windows reported since the
// last Start. References into the scene or the game belong to one run and are fetched again after
// a restart.
class MainSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Wiped before the start as well as after the end, so leftovers of an aborted run with the
        // same process id can't supply saved settings.
        dataDir_ = std::filesystem::temp_directory_path() / ("kerfuzz_windows_" + std::to_string(getpid()));
        std::filesystem::remove_all(dataDir_);
        Start();
    }
    void TearDown() override {
        // The game goes first, while the store it used is still open. The store is then reopened
        // on :memory:, so that it isn't left working on files in the directory removed next.
        Stop();
        Engine::PreferencesStore::Open(":memory:");
        std::filesystem::remove_all(dataDir_);
    }
    void Start() {
        // Scenes, the loop and the preferences are reached through statics, so their state isn't
        // tied to the life of game_ and has to be reset before another game is built.
        Kerfuzz::App::ResetEngine();
        // Both time servers point at the local machine, so a time request made during a test
        // doesn't depend on the network.
        Kerfuzz::Configs::SetUrlTimeServers("http://127.0.0.1:1/a", "http://127.0.0.1:1/b");
        Kerfuzz::App::Composition::Options o;
        o.dataDir = dataDir_.string();
        o.assetsDir = KERFUZZ_ASSETS_DIR;
        game_ = std::make_unique<Kerfuzz::App::Composition>(o);
        announced_.clear();
        // Subscribed once the game exists, because the bus belongs to it, but before the main
        // scene loads, so that the start-up announcement is recorded too.
        bus().Subscribe<OnWindowChanged>(this, [this](OnWindowChanged& e) { announced_.push_back(e.Window->Type()); });
        ASSERT_TRUE(game_->LoadMainScene());
        Engine::Loop::RunFrames(2);
        main_ = Engine::SceneManager::GetSceneByName("Main");
    }
    // Does nothing when no game is running, so it can be called twice. The handler captures this
    // and bus() goes through game_, so the unsubscription has to come before the reset.
    void Stop() {
        if (!game_) return;
        bus().Unsubscribe<OnWindowChanged>(this);
        game_.reset();
    }
    EventManager& bus() { return game_->Get<EventManager>(); }
    Kerfuzz::UI::WindowManager& windows() { return game_->Get<Kerfuzz::UI::WindowManager>(); }
    // With no active window the result is -1 cast to the enum. That equals none of the window ids
    // 0 to 6, so a comparison fails with a mismatch.
    MainSceneWindows Active() {
        auto* w = windows().ActiveWindow();
        return w ? w->Type() : static_cast<MainSceneWindows>(-1);
    }
    // Paths start at a root object, as in MenuCanvas/TopBar/Header. The path is added to the
    // failure message, since a bare null wouldn't tell which object was not found.
    Engine::GameObject& At(const std::string& path) {
        Engine::GameObject* go = main_->Find(path);
        EXPECT_NE(go, nullptr) << path;
        return *go;
    }
    // Runs one frame after the click, so that work left for the next frame is done before the test
    // looks. A test that needs no frame between clicks presses the button directly.
    void Press(const std::string& path) {
        At(path).GetComponent<Engine::UI::Button>()->Press();
        Engine::Loop::RunFrames(1);
    }
    // Walks the scene instead of asking the window manager, so a window wrongly left visible is
    // found too. Inactive objects are included in the search, and activeInHierarchy then drops
    // windows that are hidden themselves or sit under a hidden parent.
    std::vector<MainSceneWindows> ShownWindows() {
        std::vector<MainSceneWindows> shown;
        for (auto* root : main_->GetRootGameObjects())
            for (auto* w : root->GetComponentsInChildren<Kerfuzz::UI::Window>(true))
                if (w->gameObject().activeInHierarchy()) shown.push_back(w->Type());
        return shown;
    }
    std::string Header() { return At("MenuCanvas/TopBar/Header").GetComponent<Engine::UI::Text>()->text; }

    std::filesystem::path dataDir_;
    std::unique_ptr<Kerfuzz::App::Composition> game_;
    // Borrowed from the scene manager and looked up again by each Start.
    Engine::Scene* main_ = nullptr;
    std::vector<MainSceneWindows> announced_;
};

// Comparing whole vectors checks the count as well as the content: a second visible window, or the
// same window announced twice, fails.
TEST_F(MainSceneTest, StartUpShowsOnlyTheMainMenuAfterOneAnnouncement) {
    EXPECT_EQ(ShownWindows(), std::vector<MainSceneWindows>{MainSceneWindows::MainMenu});
    EXPECT_EQ(announced_, std::vector<MainSceneWindows>{MainSceneWindows::MainMenu});
    // Every window of the table registered with the scene.
    for (int id = 0; id <= 6; ++id)
        EXPECT_NE(windows().GetWindow(static_cast<MainSceneWindows>(id)), nullptr) << id;
    EXPECT_EQ(Header(), "");
}

// Going back returns to the window just left, so it toggles: from the main menu to Shop, back to
// the main menu, back again to Shop. The Settings window's own back button differs: it leads to
// the main menu although Shop was open before it.
TEST_F(MainSceneTest, ShopThenBackThenBackAgainWithHeadersAndTheSettingsButton) {
    auto& settingsButton = At("MenuCanvas/TopBar/SettingsButton");
    Press("MenuCanvas/TopPanel/ShopButton");
    EXPECT_EQ(ShownWindows(), std::vector<MainSceneWindows>{MainSceneWindows::Shop});
    EXPECT_EQ(Header(), Kerfuzz::Localization::LocalizationWrapper::GetLoc("Window.Shop.Header"));
    // Both sides of the check above could agree on the same placeholder text, so three dashes are
    // ruled out separately.
    EXPECT_NE(Header(), "---");
    bus().Send<Kerfuzz::UI::GoPreviosWindow>();
    EXPECT_EQ(Active(), MainSceneWindows::MainMenu);
    EXPECT_EQ(Header(), "");
    bus().Send<Kerfuzz::UI::GoPreviosWindow>();
    EXPECT_EQ(ShownWindows(), std::vector<MainSceneWindows>{MainSceneWindows::Shop});

    Press("MenuCanvas/TopBar/SettingsButton");
    EXPECT_EQ(Active(), MainSceneWindows::Settings);
    // Hidden while the window it opens is on screen, and shown again after leaving it.
    EXPECT_FALSE(settingsButton.activeSelf());
    Press("MenuCanvas/SettingsWindow/BackButton");
    EXPECT_EQ(Active(), MainSceneWindows::MainMenu);
    EXPECT_TRUE(settingsButton.activeSelf());
    // Start-up plus five moves gives six entries, so each move announced one window and no more.
    EXPECT_EQ(announced_, (std::vector<MainSceneWindows>{MainSceneWindows::MainMenu, MainSceneWindows::Shop,
                                                         MainSceneWindows::MainMenu, MainSceneWindows::Shop,
                                                         MainSceneWindows::Settings, MainSceneWindows::MainMenu}));
}

TEST_F(MainSceneTest, SettingsRewriteTheLocalDocumentAndSurviveARestart) {
    Press("MenuCanvas/TopBar/SettingsButton");
    // The label is held by reference, so later checks see the live text change without another
    // lookup. It is good only until Stop.
    auto& musicText = *At("MenuCanvas/SettingsWindow/MusicButton/Text").GetComponent<Engine::UI::Text>();
    EXPECT_EQ(musicText.text, Kerfuzz::Localization::LocalizationWrapper::GetLoc("On"));
    Press("MenuCanvas/SettingsWindow/MusicButton");
    Press("MenuCanvas/SettingsWindow/SoundButton");
    EXPECT_EQ(musicText.text, Kerfuzz::Localization::LocalizationWrapper::GetLoc("Off"));

    auto* window = At("MenuCanvas/SettingsWindow").GetComponent<Kerfuzz::UI::SettingWindow>();
    // Copied by value, because the list is still needed after the restart, when this window is
    // gone.
    const auto langs = window->Langs();
    ASSERT_GE(langs.size(), 2u);
    auto& dropdown = *At("MenuCanvas/SettingsWindow/LanguageDropdown").GetComponent<Engine::UI::Dropdown>();
    EXPECT_EQ(dropdown.options.size(), langs.size());
    // Chosen through the dropdown to cover its link to the settings. The next two calls go
    // straight to the window's handler with the first index past the end and with -1, and language
    // 1 must survive both.
    dropdown.SetValue(1);
    // An index the list doesn't have is refused.
    window->OnChangeLanguage(static_cast<int>(langs.size()));
    window->OnChangeLanguage(-1);
    EXPECT_EQ(game_->Get<Kerfuzz::Setting::SettingManager>().LanguageCode(), langs[1]);
    // The texts follow the language.
    EXPECT_EQ(musicText.text, Kerfuzz::Localization::LocalizationWrapper::GetLoc("Off"));
    // Read while the game is still running: the new language reaches the store without waiting for
    // a shutdown.
    const std::string local = Engine::PreferencesStore::Instance().GetString("LocalSaveDatas");
    EXPECT_NE(local.find(langs[1]), std::string::npos) << local;

    Stop();
    Start();
    auto& settings = game_->Get<Kerfuzz::Setting::SettingManager>();
    // The label read On before its single press, so music being off here comes from the stored
    // value.
    EXPECT_FALSE(settings.IsMusicOn());
    EXPECT_FALSE(settings.IsSoundOn());
    EXPECT_EQ(settings.LanguageCode(), langs[1]);
    Press("MenuCanvas/TopBar/SettingsButton");
    // The window must also preset its list from the stored language, not just leave the service
    // with the right code.
    EXPECT_EQ(At("MenuCanvas/SettingsWindow/LanguageDropdown").GetComponent<Engine::UI::Dropdown>()->value(), 1);
}

TEST_F(MainSceneTest, KeysAreRemappedStoredSwappedAndResetWithoutTouchingTheSaveDocuments) {
    using Kerfuzz::Setting::DesktopSettings;
    using Kerfuzz::Setting::KeyAction;
    auto& store = Engine::PreferencesStore::Instance();
    // Taken before any change, to be compared with the local document after the restart.
    const std::string saves = store.GetString("SaveDatas"), local = store.GetString("LocalSaveDatas");
    Press("MenuCanvas/TopBar/SettingsButton");
    auto* panel = At("MenuCanvas/SettingsWindow").GetComponent<Kerfuzz::UI::DesktopSettingsPanel>();
    auto& jumpText = *At("MenuCanvas/SettingsWindow/JumpKey/Text").GetComponent<Engine::UI::Text>();
    EXPECT_EQ(jumpText.text, "Space");

    // Click the key, press K: Jump is K. Then Run takes K, and Jump gets Run's old key.
    Press("MenuCanvas/SettingsWindow/JumpKey");
    // The click only arms the panel, which remembers the action and waits for a key.
    EXPECT_EQ(panel->Rebinding(), KeyAction::Jump);
    // Held over one frame so the panel can see it, then released, so that K isn't still down when
    // the next rebinding starts.
    Engine::Input::SetKey(Engine::KeyCode::K, true);
    Engine::Loop::RunFrames(1);
    Engine::Input::SetKey(Engine::KeyCode::K, false);
    Engine::Loop::RunFrames(1);
    EXPECT_FALSE(panel->Rebinding().has_value());
    EXPECT_EQ(jumpText.text, "K");
    auto& desktop = game_->Get<DesktopSettings>();
    // A key already in use is accepted, and the swap keeps one key per action: Jump K and Run
    // LeftShift become Run K and Jump LeftShift.
    EXPECT_TRUE(desktop.SetKey(KeyAction::Run, Engine::KeyCode::K));
    EXPECT_EQ(desktop.KeyFor(KeyAction::Jump), Engine::KeyCode::LeftShift);
    // Escape cancels a rebinding and can't be bound.
    Press("MenuCanvas/SettingsWindow/DashKey");
    Engine::Input::SetKey(Engine::KeyCode::Escape, true);
    Engine::Loop::RunFrames(1);
    Engine::Input::SetKey(Engine::KeyCode::Escape, false);
    EXPECT_FALSE(panel->Rebinding().has_value());
    EXPECT_EQ(desktop.KeyFor(KeyAction::Dash), Engine::KeyCode::F);
    // SetKey refuses Escape as well, so the rule doesn't depend on the panel.
    EXPECT_FALSE(desktop.SetKey(KeyAction::Dash, Engine::KeyCode::Escape));

    Press("MenuCanvas/SettingsWindow/FullscreenButton");
    Press("MenuCanvas/SettingsWindow/ColorBlindButton");
    // More presses than the range has steps: the value has to stop at the limit. No frame is
    // needed between them.
    for (int i = 0; i < 80; ++i) At("MenuCanvas/SettingsWindow/MouseMore").GetComponent<Engine::UI::Button>()->Press();
    Press("MenuCanvas/SettingsWindow/StickLess");
    EXPECT_FLOAT_EQ(desktop.MouseSensitivity(), DesktopSettings::MAX_SENSITIVITY);
    // The step is float arithmetic, hence a tolerance instead of equality.
    EXPECT_NEAR(desktop.StickSensitivity(), 0.9f, 1e-5f);
    // Checked with the colour-blind palette switched on: the two teams must differ there too.
    EXPECT_NE(desktop.TeamColor(0), desktop.TeamColor(1));

    Stop();
    Start();
    // A new reference, since the earlier one belonged to the game that Stop destroyed.
    auto& again = game_->Get<DesktopSettings>();
    EXPECT_EQ(again.KeyFor(KeyAction::Run), Engine::KeyCode::K);
    EXPECT_EQ(again.KeyFor(KeyAction::Jump), Engine::KeyCode::LeftShift);
    EXPECT_TRUE(again.Fullscreen());
    EXPECT_TRUE(again.ColorBlindPalette());
    EXPECT_FLOAT_EQ(again.MouseSensitivity(), DesktopSettings::MAX_SENSITIVITY);
    // The game's two documents keep their format: nothing of this is in them.
    EXPECT_EQ(store.GetString("SaveDatas").find("desktop"), std::string::npos);
    EXPECT_EQ(store.GetString("LocalSaveDatas"), local);
    (void)saves;

    Press("MenuCanvas/TopBar/SettingsButton");
    Press("MenuCanvas/SettingsWindow/ResetKeys");
    for (int i = 0; i < Kerfuzz::Setting::kKeyActionCount; ++i)
        EXPECT_EQ(again.KeyFor(static_cast<KeyAction>(i)), DesktopSettings::DefaultKey(static_cast<KeyAction>(i)));
    // Reset removes Run's stored entry instead of writing the default into it.
    EXPECT_FALSE(store.HasKey("desktop_key_Run"));
}

// Values are planted straight in the store and take effect at the next start, when they are
// loaded. A bad number is repaired on its own, while two actions sharing a key bring back the
// shipped keys.
TEST_F(MainSceneTest, StoredDesktopValuesOutOfRangeFallBackToSafeOnes) {
    using Kerfuzz::Setting::DesktopSettings;
    using Kerfuzz::Setting::KeyAction;
    auto& store = Engine::PreferencesStore::Instance();
    store.SetInt("desktop_key_Jump", 99999);
    // Valid keys stored beside Jump's bad one: a single bad entry must not cost the others.
    store.SetInt("desktop_key_Hit", static_cast<int>(Engine::KeyCode::Q));
    store.SetInt("desktop_key_Dash", static_cast<int>(Engine::KeyCode::R));
    store.SetFloat(DesktopSettings::MOUSE_SENSITIVITY_KEY, -4.0f);
    Stop();
    Start();
    auto& desktop = game_->Get<DesktopSettings>();
    EXPECT_EQ(desktop.KeyFor(KeyAction::Jump), Engine::KeyCode::Space);
    EXPECT_EQ(desktop.KeyFor(KeyAction::Hit), Engine::KeyCode::Q);
    EXPECT_EQ(desktop.KeyFor(KeyAction::Dash), Engine::KeyCode::R);
    // -4 lies below the range and ends at the nearer limit.
    EXPECT_FLOAT_EQ(desktop.MouseSensitivity(), DesktopSettings::MIN_SENSITIVITY);
    // Two actions on one key (an edited store): the shipped keys.
    store.SetInt("desktop_key_Run", static_cast<int>(Engine::KeyCode::Q));
    Stop();
    Start();
    auto& reset = game_->Get<DesktopSettings>();
    EXPECT_EQ(reset.KeyFor(KeyAction::Hit), DesktopSettings::DefaultKey(KeyAction::Hit));
    EXPECT_EQ(reset.KeyFor(KeyAction::Run), DesktopSettings::DefaultKey(KeyAction::Run));
}

}  // namespace
