#pragma once
// The whole game composed headless on a test data folder (and its store account beside it), started
// and restarted as the player would, with trusted time from the device clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <functional>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/Composition.h"
#include "core/Configs.h"
#include "core/DeploymentSettings.h"
#include "engine/core/Loop.h"
#include "engine/io/PreferencesStore.h"
#include "engine/localization/LocalizationManager.h"
#include "monetisation/InAppManager.h"
#include "progression/TimeManager.h"

namespace KerfuzzTest {

class GameFixture : public ::testing::Test {
protected:
    // Refused at once: the time service falls back to the device without waiting on the network.
    static constexpr const char* kNoTimeServer = "http://127.0.0.1:1/api/timezone/Etc/UTC";

    void SetUp() override {
        servers_ = Kerfuzz::Configs::UrlTimeServers;
        Kerfuzz::Configs::SetUrlTimeServers(kNoTimeServer, kNoTimeServer);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A death test's child runs in a new process but must see the parent's folders.
        if (!std::getenv("KERFUZZ_TEST_OWNER")) setenv("KERFUZZ_TEST_OWNER", std::to_string(getpid()).c_str(), 1);
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("kerfuzz_" + std::string(info->name()) + "_" + std::getenv("KERFUZZ_TEST_OWNER"));
        if (!::testing::internal::InDeathTestChild()) WipeAll();
    }
    void TearDown() override {
        game_.reset();
        Kerfuzz::App::ResetEngine();
        Engine::PreferencesStore::Open(":memory:");
        Kerfuzz::Configs::UrlTimeServers = servers_;
        Kerfuzz::DeploymentSettings::Reset();
        WipeAll();
    }
    std::filesystem::path StoreDir() const {
        return std::filesystem::path(IAP::InAppManager::StoreDatabasePath(dataDir_.string())).parent_path();
    }
    /// Deletes the game's data (a reinstall); the store account stays.
    void WipeGameData() {
        game_.reset();
        Kerfuzz::App::ResetEngine();
        Engine::PreferencesStore::Open(":memory:");
        std::filesystem::remove_all(dataDir_);
    }
    void WipeAll() {
        std::filesystem::remove_all(dataDir_);
        std::filesystem::remove_all(StoreDir());
    }
    /// One start of the game; waits until trusted time is valid and, unless told otherwise, the store is up.
    void Run(bool waitForStore = true) {
        game_.reset();
        Kerfuzz::App::ResetEngine();
        Engine::LocalizationManager::Reset();
        Kerfuzz::App::Composition::Options o;
        o.dataDir = dataDir_.string();
        o.assetsDir = assetsDir_;
        game_ = std::make_unique<Kerfuzz::App::Composition>(o);
        auto& time = Get<Kerfuzz::TimeUtils::TimeManager>();
        ASSERT_TRUE(WaitWallClock([&] { return time.IsTimeValidate(); }, 20.0));
        if (waitForStore) {
            auto& iap = Get<IAP::InAppManager>();
            ASSERT_TRUE(Engine::Loop::RunUntil([&] { return iap.IsInitialized(); }, 600));
        }
    }
    /// Runs frames until `condition` holds or `seconds` of wall-clock time have passed (the time
    /// service answers from worker threads).
    static bool WaitWallClock(const std::function<bool()>& condition, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Engine::Loop::RunFrames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    template <class T>
    T& Get() {
        return game_->Get<T>();
    }

    std::array<std::string, 2> servers_;
    std::filesystem::path dataDir_;
    /// The assets the game starts from (a test may point it at a copy).
    std::string assetsDir_ = KERFUZZ_ASSETS_DIR;
    std::unique_ptr<Kerfuzz::App::Composition> game_;
};

}  // namespace KerfuzzTest
