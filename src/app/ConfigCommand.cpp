/*
 * Loads the deployment settings, lets the loader ask its sheets, and prints which values a game
 * would use. The settings and overrides must be in place before the loader is initialised, and the
 * asset root must be set before the offline configs are read. Engine frames are run by hand until
 * the loader has finished or the time cap is reached. Each ad and rate-us value then comes from
 * the sheet's record when that column was filled, and from the config file otherwise.
 */
#include "app/ConfigCommand.h"

#include <chrono>
#include <cstdio>
#include <fmt/format.h>
#include <memory>
#include <thread>

#include "core/DeploymentSettings.h"
#include "core/EventManager.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/di/Container.h"
#include "engine/io/AssetDatabase.h"
#include "engine/platform/AdNetwork.h"
#include "monetisation/AdConfig.h"
#include "monetisation/ConfigLoader.h"
#include "monetisation/RateUsConfig.h"

namespace Kerfuzz::App {
namespace {

std::string Shown(const std::string& value) { return value.empty() ? "(none)" : value; }

// A key is shown by its start and length only: enough to tell which one is set.
std::string Masked(const std::string& key) {
    if (key.empty()) return "(none)";
    // A ten-character key "abcdefghij" prints as "abcd... (10 characters)".
    return key.substr(0, std::min<size_t>(4, key.size())) + fmt::format("... ({} characters)", key.size());
}

const char* SheetStatus(ConfigLoader::SheetState state) {
    switch (state) {
        case ConfigLoader::SheetState::Loaded: return "answered";
        case ConfigLoader::SheetState::Failed: return "failed";
        default: return "no answer yet";
    }
}

std::string SheetLine(ConfigLoader::SheetState state, int requests, const std::string& url) {
    // The empty address is tested before the state, so a sheet that was never asked doesn't show
    // as "no answer yet".
    if (url.empty()) return "not asked (no address set)";
    return fmt::format("{} after {} request(s) from {}", SheetStatus(state), requests, url);
}

// The value is turned into text first, so that ints and floats fit the same padded column.
template <class T>
void PrintValue(const char* name, T value, bool fromSheet) {
    std::printf("  %-22s %-10s (%s)\n", name, fmt::format("{}", value).c_str(),
                fromSheet ? "online sheet" : "offline default");
}

}  // namespace

int RunConfigCommand(const std::vector<std::pair<std::string, std::string>>& settings, const std::string& assetsDir) {
    Engine::Log::SetLevel(Engine::LogLevel::Warning);
    Engine::Log::AddSink(std::make_shared<Engine::ConsoleSink>());
    DeploymentSettings::Load(assetsDir + "/configs/Deployment.json");
    // Overrides are applied after the file so that they win over it. The first refused one ends
    // the command, before any sheet is asked.
    for (const auto& [name, value] : settings)
        if (!DeploymentSettings::Set(name, value)) {
            std::fprintf(stderr, "kerfuzz: --set %s: refused (see above)\n", name.c_str());
            return 2;
        }
    Engine::AssetDatabase::SetRoot(assetsDir);

    // This container holds nothing but the event bus. It is declared before the loader, so it is
    // destroyed after the loader that was injected from it.
    Engine::Container c;
    c.BindSingle<EventManager>();
    c.Build();
    ConfigLoader loader;
    loader.Inject(c);
    loader.Initialize();
    // Both sheets end by themselves: at most 5 requests of 3 seconds each, side by side.
    const auto start = std::chrono::steady_clock::now();
    // Five requests of 3 seconds make 15 seconds at worst, so the 40-second cap matters only when
    // the loader never reports an end. The report is then printed with what is known so far.
    while (!loader.Finished() && std::chrono::steady_clock::now() - start < std::chrono::seconds(40)) {
        // No game loop runs during this command, so the frames are driven from here. The short
        // sleep keeps the wait from using a whole core.
        Engine::Loop::RunFrame(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    std::printf("Deployment settings (assets/configs/Deployment.json, then --set):\n");
    for (const std::string& name : DeploymentSettings::Names()) {
        const std::string value = DeploymentSettings::Get(name);
        std::printf("  %-22s %s\n", name.c_str(), name == "AdSdkKey" ? Masked(value).c_str() : Shown(value).c_str());
    }
    // This shows the settings object after parsing, beside the raw AdNetwork text already listed
    // above.
    Engine::Platform::AdNetworkSettings network;
    std::string error;
    Engine::Platform::AdNetworkSettings::Parse(DeploymentSettings::Get("AdNetwork"), network, error);
    std::printf("  %-22s %s\n", "(ad network in force)", network.ToString().c_str());

    const auto ad = Engine::AssetDatabase::LoadConfig<Ad::AdConfig>("configs/AdConfig.json");
    const auto rate = Engine::AssetDatabase::LoadConfig<RateUs::RateUsConfig>("configs/RateUsConfig.json");
    const auto& adSheet = loader.AdRecord();
    const auto& rateSheet = loader.RateUsRecord();
    // The record may be null, and the test for that comes first, so the reads through the pointer
    // below happen only when there is a record. Columns are checked one by one: a sheet that fills
    // Cooldown but not Reward_Soft_Count gives one online value and one default. The keys are the
    // sheet's column names, which can differ from the field names.
    auto filled = [](const auto& record, const char* key) { return record && record->IsFilled(key); };

    std::printf("\nSheet \"Ad\": %s\n", SheetLine(loader.AdState(), loader.AdRequests(), loader.AdUrl).c_str());
    PrintValue("Cooldown", filled(adSheet, "Cooldown") ? adSheet->Cooldown : ad->Cooldown, filled(adSheet, "Cooldown"));
    PrintValue("TimeUpdateSoftReward",
               filled(adSheet, "Reward_Soft_Cooldown") ? adSheet->TimeUpdateSoftReward : ad->TimeUpdateSoftReward,
               filled(adSheet, "Reward_Soft_Cooldown"));
    PrintValue("CountSoftRewardAd",
               filled(adSheet, "Reward_Soft_Count") ? adSheet->CountSoftRewardAd : ad->CountSoftRewardAd,
               filled(adSheet, "Reward_Soft_Count"));
    std::printf("\nSheet \"RateUs\": %s\n",
                SheetLine(loader.RateUsState(), loader.RateUsRequests(), loader.RateUsUrl).c_str());
    PrintValue("CountLevel", filled(rateSheet, "Count_Level") ? rateSheet->CountLevel : rate->CountLevel,
               filled(rateSheet, "Count_Level"));
    PrintValue("Cooldown", filled(rateSheet, "Cooldown") ? rateSheet->Cooldown : rate->Cooldown,
               filled(rateSheet, "Cooldown"));
    // A sheet that failed doesn't change the exit code, since the defaults in force were still
    // reported.
    return 0;
}

}  // namespace Kerfuzz::App
