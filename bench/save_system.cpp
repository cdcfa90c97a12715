// The save system's cost: ForceSave of a typical player (both documents, every record serialised,
// one durable transaction) and reading both documents at start-up. Baselines measured in the same
// run: the same two texts written (and read) through the preferences store directly, so the
// difference is the save system's own work: serialising the records and the outer documents.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/io/PreferencesStore.h"
#include "monetisation/AdSaveData.h"
#include "monetisation/AnalyticSaveData.h"
#include "monetisation/VipSaveData.h"
#include "progression/BattlePassSaveData.h"
#include "progression/DailyQuestsSaveData.h"
#include "progression/DateTimeSaveData.h"
#include "progression/EconomySaveData.h"
#include "progression/PlayerSaveData.h"
#include "progression/SaveManager.h"
#include "progression/SettingSaveDate.h"
#include "progression/ShopSaveData.h"
#include "progression/SkinsSaveData.h"

namespace {

using namespace Kerfuzz::Save;
using Engine::DateTime;
using Engine::DateTimeKind;

// A player some weeks in: a dozen skins, a shop rotation, two battle-pass seasons, daily quests.
void MakeTypicalPlayer(SaveManager& saves) {
    saves.GetSaveData<EconomySaveData>()->SetSoftMoney(12840);
    saves.GetSaveData<EconomySaveData>()->SetHardMoney(315);
    saves.GetSaveData<SkinsSaveData>()->OpenSkins() = {"DefaultBodyColor", "DefaultFace", "BodyRed", "BodyBlue", "FaceWink",
                                                       "FaceCat", "EmotionWave", "EmotionDance", "BodyGold", "FaceCool",
                                                       "BodyTeal", "FaceNerd"};
    saves.GetSaveData<PlayerSaveData>()->PlayerSkin = PlayerSkin{"BodyGold", "FaceCat", "EmotionDance"};
    auto* shop = saves.GetSaveData<ShopSaveData>();
    shop->RegularItemSkins = std::vector<ItemSkin>{{"FaceRobot", true}, {"BodyLava", false}, {"FacePanda", false},
                                                   {"BodyToxic", true}, {"EmotionSpin", false}, {"FaceShy", false}};
    shop->BonusItemSkins = std::vector<ItemSkin>{{"FaceNinja", false}, {"BodyRainbow", true}, {"EmotionVictory", false}};
    shop->BoughtPackIds = std::vector<std::string>{"starter_pack", "emotion_pack"};
    shop->DateTimeUpdate = DateTime(2026, 5, 2, 18, 0, 0, DateTimeKind::Utc);
    auto* pass = saves.GetSaveData<BattlePassSaveData>();
    pass->SetNewSeason(0);
    pass->AddPointForCurSeason(2400);
    for (int i = 0; i < 20; ++i) pass->AddRecivedReward();
    pass->SetNewSeason(1);
    pass->AddPointForCurSeason(730);
    for (int i = 0; i < 6; ++i) pass->AddRecivedReward();
    saves.GetSaveData<AdSaveData>()->SoftRewardAd = SoftRewardAd{false, DateTime(2026, 5, 2, 9, 30, 0, DateTimeKind::Utc)};
    saves.GetSaveData<DailyQuestsSaveData>()->DailyQuests =
        std::vector<DailyQuestData>{{"win_rounds", 2, false}, {"watch_ad", 1, true}, {"use_emotion", 0, false}};
    saves.GetSaveData<DailyQuestsSaveData>()->DateTimeUpdate = DateTime(2026, 5, 2, 16, 0, 0, DateTimeKind::Utc);
    saves.GetSaveData<VipSaveData>()->SetLastRewardDay(DateTime(2026, 5, 1, 8, 15, 0));
    saves.GetSaveData<AnalyticSaveData>()->LastLevelName = "series";
    saves.GetSaveData<SettingSaveDate>()->LanguageCode = "pt-BR";
    saves.GetSaveData<DateTimeSaveData>()->GetDateTimeDatas = std::map<std::string, DateTimeUnasleepData>{
        {"TimeSystemUnasleep", {DateTime(2026, 5, 2, 10, 11, 12, DateTimeKind::Utc).AddTicks(4560000), 734512.25}}};
}

// A preferences database in a folder of its own, removed at the end.
struct Database {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kerfuzz_bench_save_" + std::to_string(getpid()));
    Database() {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~Database() { std::filesystem::remove_all(dir); }
    std::string Path() const { return (dir / "prefs.db").string(); }
};

void BM_ForceSave(benchmark::State& state) {
    const bool onDisk = state.range(0) != 0;
    Database db;
    Engine::PreferencesStore store(onDisk ? db.Path() : ":memory:");
    SaveManager saves;
    saves.SetPreferencesStore(store);
    saves.Initialize();
    MakeTypicalPlayer(saves);
    auto* economy = saves.GetSaveData<EconomySaveData>();
    for (auto _ : state) {
        economy->SetSoftMoney(economy->SoftMoney() + 1);  // a save follows a change
        saves.ForceSave();
    }
    const double bytes = static_cast<double>(store.GetString(SaveManager::SAVE_KEY).size() +
                                             store.GetString(SaveManager::LOCAL_SAVE_KEY).size());
    state.counters["bytes_per_save"] = bytes;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetLabel(onDisk ? "file store, durable" : "memory store");
}
BENCHMARK(BM_ForceSave)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Baseline: the two finished documents written in one transaction, no serialising.
void BM_RawDocumentWrite(benchmark::State& state) {
    const bool onDisk = state.range(0) != 0;
    Database db;
    Engine::PreferencesStore store(onDisk ? db.Path() : ":memory:");
    std::string main, local;
    {
        Engine::PreferencesStore scratch(":memory:");
        SaveManager saves;
        saves.SetPreferencesStore(scratch);
        saves.Initialize();
        MakeTypicalPlayer(saves);
        saves.ForceSave();
        main = scratch.GetString(SaveManager::SAVE_KEY);
        local = scratch.GetString(SaveManager::LOCAL_SAVE_KEY);
    }
    int n = 0;
    for (auto _ : state) {
        main[40] = static_cast<char>('0' + (++n % 10));  // a changed text, like a real save
        Engine::PreferencesStore::Batch batch(store);
        store.SetString(SaveManager::SAVE_KEY, main);
        store.SetString(SaveManager::LOCAL_SAVE_KEY, local);
        batch.Commit();
    }
    state.counters["bytes_per_save"] = static_cast<double>(main.size() + local.size());
    state.SetLabel(onDisk ? "file store, durable" : "memory store");
}
BENCHMARK(BM_RawDocumentWrite)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Start-up: building every record and reading both documents from the database file.
void BM_StartupRead(benchmark::State& state) {
    Database db;
    Engine::PreferencesStore store(db.Path());
    {
        SaveManager saves;
        saves.SetPreferencesStore(store);
        saves.Initialize();
        MakeTypicalPlayer(saves);
        saves.ForceSave();
    }
    Engine::Log::SetLevel(Engine::LogLevel::Warning);  // no "initialized" line per iteration
    for (auto _ : state) {
        SaveManager saves;
        saves.SetPreferencesStore(store);
        saves.Initialize();
        benchmark::DoNotOptimize(saves.GetSaveData<EconomySaveData>()->SoftMoney());
    }
    Engine::Log::SetLevel(Engine::LogLevel::Info);
}
BENCHMARK(BM_StartupRead)->Unit(benchmark::kMicrosecond);

// Baseline: fetching the two texts from the same database, no parsing.
void BM_RawDocumentRead(benchmark::State& state) {
    Database db;
    Engine::PreferencesStore store(db.Path());
    {
        SaveManager saves;
        saves.SetPreferencesStore(store);
        saves.Initialize();
        MakeTypicalPlayer(saves);
        saves.ForceSave();
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.GetString(SaveManager::SAVE_KEY));
        benchmark::DoNotOptimize(store.GetString(SaveManager::LOCAL_SAVE_KEY));
    }
}
BENCHMARK(BM_RawDocumentRead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
