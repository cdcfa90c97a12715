#pragma once
// A game composed for a flow test: the engine reset, no ad filled (an ad on screen stops the game's
// clock), the time servers at a loopback port where nothing listens, and an empty data folder of the
// test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/Composition.h"
#include "core/Configs.h"
#include "core/DeploymentSettings.h"
#include "engine/platform/AdNetwork.h"

namespace KerfuzzTest {

/// `dataDir` is set to a fresh folder named after `tag` and the process; `generated` also points the
/// game at the build's generated assets.
inline std::unique_ptr<Kerfuzz::App::Composition> StartTestGame(std::filesystem::path& dataDir, const std::string& tag,
                                                                bool generated = false) {
    EXPECT_TRUE(Kerfuzz::DeploymentSettings::Set("AdNetwork", "fill=0"));
    Engine::Platform::AdNetwork::Reset();
    Kerfuzz::App::ResetEngine();
    Kerfuzz::Configs::SetUrlTimeServers("http://127.0.0.1:1/a", "http://127.0.0.1:1/b");
    dataDir = std::filesystem::temp_directory_path() / ("kerfuzz_" + tag + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(dataDir);
    Kerfuzz::App::Composition::Options o;
    o.dataDir = dataDir.string();
    o.assetsDir = KERFUZZ_ASSETS_DIR;
    if (generated) o.generatedDir = KERFUZZ_GENERATED_DIR;
    return std::make_unique<Kerfuzz::App::Composition>(o);
}

/// The test's own name, for data folders of tests that run side by side.
inline std::string CurrentTestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

}  // namespace KerfuzzTest
