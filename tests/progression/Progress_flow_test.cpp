// Progress through the real composition: the first start's documents, a restart that keeps what the
// player had, the language switch, and the documents as the prefs subcommand prints them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Composition.h"
#include "core/Configs.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/io/PreferencesStore.h"
#include "engine/localization/LocalizationManager.h"
#include "progression/EconomyManager.h"
#include "progression/PlayerManager.h"
#include "progression/PlayerSaveData.h"
#include "progression/SaveManager.h"
#include "progression/SettingManager.h"
#include "progression/SkinsManager.h"
#include "ui/LocalizationWrapper.h"
#include "support/LoopbackServices.h"

namespace {

namespace fs = std::filesystem;
using Kerfuzz::Localization::LocalizationWrapper;
using Kerfuzz::Save::SaveManager;

// Names in the order the main document stores them. The comparison with RecordKeys goes element by
// element, so a record that is added, dropped or moved fails the test even if its content is
// right.
const std::vector<std::string> kMainKeys = {"EconomySaveData", "SkinsSaveData", "PlayerSaveData", "ShopSaveData",
                                            "BattlePassSaveData", "AdSaveData", "DoublingRewardSaveData",
                                            "DailyQuestsSaveData", "ResurrectionSaveData", "VipSaveData", "AnalyticSaveData"};
const std::vector<std::string> kLocalKeys = {"SettingSaveDate", "DateTimeSaveData", "RateUsSaveData"};
// Refused at once: the time service falls back without waiting on the network.
const char* kNoTimeServer = "http://127.0.0.1:1/api/timezone/Etc/UTC";

// ordered_json keeps the keys in the order of the text, where plain nlohmann::json would sort them
// and hide a changed order. Each value has to be a string because a record is stored as JSON text
// inside the JSON document. Text that can't be parsed, or has no "SaveDatas", throws and so fails
// the calling test.
std::vector<std::string> RecordKeys(const std::string& document) {
    std::vector<std::string> keys;
    const auto parsed = nlohmann::ordered_json::parse(document);
    for (const auto& [key, value] : parsed.at("SaveDatas").items()) {
        EXPECT_TRUE(value.is_string()) << key;
        keys.push_back(key);
    }
    return keys;
}

class ProgressFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied into a string before setenv below, which may overwrite the memory
        // getenv points to. LC_ALL overrides the other locale variables, so the machine's own
        // language can't decide the texts of a first start.
        if (const char* v = std::getenv("LC_ALL")) savedLocale_ = v;
        setenv("LC_ALL", "C", 1);
        servers_ = Kerfuzz::Configs::UrlTimeServers;
        Kerfuzz::Configs::SetUrlTimeServers(kNoTimeServer, kNoTimeServer);
        dataDir_ = fs::temp_directory_path() / ("kerfuzz_progress_" + std::to_string(getpid()));
        fs::remove_all(dataDir_);
    }
    void TearDown() override {
        // The game goes first, while the engine state it was built on still stands. The shared
        // store is then reopened in memory, so it has left the data folder by the time that folder
        // is deleted.
        game_.reset();
        Kerfuzz::App::ResetEngine();
        Engine::LocalizationManager::Reset();
        Engine::PreferencesStore::Open(":memory:");
        Kerfuzz::Configs::UrlTimeServers = servers_;
        // An unset variable and an empty one are different states, which is why the saved value is
        // optional: the variable is removed again if it wasn't there before.
        if (savedLocale_) setenv("LC_ALL", savedLocale_->c_str(), 1);
        else unsetenv("LC_ALL");
        fs::remove_all(dataDir_);
    }
    // One run of the game on the test's data folder.
    void Run() {
        // Without this reset, make_unique below would build the new game before the assignment
        // destroyed the old one, and two games would share one data folder for a moment.
        game_.reset();
        Kerfuzz::App::ResetEngine();
        Engine::LocalizationManager::Reset();
        Kerfuzz::App::Composition::Options o;
        o.dataDir = dataDir_.string();
        o.assetsDir = KERFUZZ_ASSETS_DIR;
        game_ = std::make_unique<Kerfuzz::App::Composition>(o);
    }
    // Valid only after Run, since game_ is null until then. The reference belongs to the current
    // game and dangles after the next Run.
    template <class T>
    T& Get() {
        return game_->Get<T>();
    }

    std::optional<std::string> savedLocale_;
    std::array<std::string, 2> servers_;
    fs::path dataDir_;
    std::unique_ptr<Kerfuzz::App::Composition> game_;
};

TEST_F(ProgressFlowTest, TheFirstStartWritesBothDocumentsAndARestartKeepsTheProgress) {
    Run();
    auto& store = Engine::PreferencesStore::Instance();
    ASSERT_TRUE(store.HasKey(SaveManager::SAVE_KEY));
    ASSERT_TRUE(store.HasKey(SaveManager::LOCAL_SAVE_KEY));
    EXPECT_EQ(RecordKeys(store.GetString(SaveManager::SAVE_KEY)), kMainKeys);
    EXPECT_EQ(RecordKeys(store.GetString(SaveManager::LOCAL_SAVE_KEY)), kLocalKeys);

    auto& economy = Get<Kerfuzz::Economy::EconomyManager>();
    auto& skins = Get<Kerfuzz::Skins::SkinsManager>();
    auto& player = Get<Kerfuzz::Player::PlayerManager>();
    auto& settings = Get<Kerfuzz::Setting::SettingManager>();
    // 350 earned and 50 spent leave 300, the soft balance expected after the restart; a spend is
    // an add with a negative amount.
    economy.AddSoftMoney(350);
    economy.AddHardMoney(25);
    economy.AddSoftMoney(-50);
    for (const char* id : {"FaceCat", "BodyGold", "EmotionDance"}) {
        ASSERT_TRUE(skins.TryOpenSkin(id)) << id;
        player.SetSkin(id);
    }
    settings.SetIsMusicOn(false);
    settings.SetLanguageCode("ru-RU");

    // The test asks for no save before this restart, so the changes have to reach the store
    // through the game itself. The four references taken above are dead from here on, which is why
    // each manager is fetched again.
    Run();
    EXPECT_EQ(Get<Kerfuzz::Economy::EconomyManager>().SoftMoney(), 300);
    EXPECT_EQ(Get<Kerfuzz::Economy::EconomyManager>().HardMoney(), 25);
    EXPECT_EQ(Get<Kerfuzz::Skins::SkinsManager>().GetAllOpenSkinId(),
              (std::vector<std::string>{"DefaultBodyColor", "DefaultFace", "FaceCat", "BodyGold", "EmotionDance"}));
    const auto* worn = Get<Kerfuzz::Player::PlayerManager>().PlayerSkins();
    ASSERT_NE(worn, nullptr);
    EXPECT_EQ(worn->FaceSkin, "FaceCat");
    EXPECT_EQ(worn->BodyColorSkin, "BodyGold");
    EXPECT_EQ(worn->EmotionSkin, "EmotionDance");
    EXPECT_FALSE(Get<Kerfuzz::Setting::SettingManager>().IsMusicOn());
    // Sound was not touched, so this shows that switching the music off leaves the other flag
    // alone.
    EXPECT_TRUE(Get<Kerfuzz::Setting::SettingManager>().IsSoundOn());
    EXPECT_EQ(LocalizationWrapper::CurLanguageCode(), "ru-RU");
    EXPECT_EQ(LocalizationWrapper::GetLoc("On"), "Вкл");
}

TEST_F(ProgressFlowTest, SwitchingTheLanguageChangesTextsAndSendsTheUpdateEvent) {
    Run();
    int updates = 0;
    Get<EventManager>().Subscribe<Kerfuzz::Event::LocalizationUpdateEvent>(this, [&] { ++updates; });
    EXPECT_EQ(LocalizationWrapper::GetLoc("Window.Confirmation.Buy"), "Buy");
    Get<Kerfuzz::Setting::SettingManager>().SetLanguageCode("de-DE");
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(LocalizationWrapper::GetLoc("Window.Confirmation.Buy"), "Kaufen");
    EXPECT_EQ(LocalizationWrapper::GetLoc("Skin.FaceCat.Name"), "Kätzchen");
    // The handler holds a reference to the local counter, while the game lives on until TearDown.
    // It has to be removed before the counter goes out of scope.
    Get<EventManager>().Unsubscribe<Kerfuzz::Event::LocalizationUpdateEvent>(this);
}

// The arguments go through the shell unquoted, so a path with spaces would split. Only standard
// output is returned; a process ended by a signal gives -1 as its code.
std::string RunKerfuzz(const std::string& args, int& code) {
    const std::string cmd = std::string(KERFUZZ_BINARY) + " " + args + " 2>/dev/null";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int status = pclose(p);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

TEST_F(ProgressFlowTest, ThePrefsSubcommandPrintsTheDocumentsOfAFirstStart) {
    // Starts at -1 because RunKerfuzz leaves it alone when popen fails, so the first assert can't
    // pass on a run that didn't begin.
    int code = -1;
    const std::string dir = dataDir_.string();
    // This run creates the documents that the two later calls read. The time servers set in SetUp
    // don't reach another process, though LC_ALL does. The service flags are joined straight to
    // the folder, so they must bring their own leading space.
    RunKerfuzz("--headless --frames 3 --data-dir " + dir + KerfuzzTest::LoopbackServiceFlags(), code);
    ASSERT_EQ(code, 0);
    const std::string main = RunKerfuzz("--data-dir " + dir + " prefs get SaveDatas", code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(RecordKeys(main), kMainKeys);
    // A SaveManager on its own writes an empty skin list on a first start, so finding a default
    // skin shows that the game filled the record before it was saved.
    EXPECT_NE(main.find("DefaultBodyColor"), std::string::npos);
    const std::string local = RunKerfuzz("--data-dir " + dir + " prefs get LocalSaveDatas", code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(RecordKeys(local), kLocalKeys);
}

}  // namespace
