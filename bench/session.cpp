// A whole headless session, as `kerfuzz --headless --autoplay --sessions 1 --seed N` plays it: the menu,
// each level's load, information window, countdown and play with 60 characters, the elimination
// screens, the result. The autopilot plays the player.
//
//   BM_HeadlessSession/seed   the session's simulated seconds per wall second (its frames only)
//                             against Bullet's own: every 10th frame, Bullet's stepSimulation of copies
//                             of the bodies then in the world (BulletTwin.h, brought to where the game's
//                             bodies are) takes one 50 Hz step, timed; that cost stands for the 50 Hz
//                             steps of those 10 frames. Counters: both rates,
//                             their ratio (sim_rate_vs_bullet), simulated seconds, levels played
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "BulletTwin.h"
#include "app/Autopilot.h"
#include "app/Composition.h"
#include "core/Configs.h"
#include "core/DeploymentSettings.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/io/PreferencesStore.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/AdNetwork.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60;
constexpr int kSampleEvery = 10;

struct LevelCount {
    int levels = 0;
    void OnFinish(const Kerfuzz::Event::FinishLevel&) { ++levels; }
};

void BM_HeadlessSession(benchmark::State& state) {
    Engine::Log::SetLevel(Engine::LogLevel::Error);
    // Nothing leaves the machine: no ads to fetch, time servers that answer nothing.
    Kerfuzz::DeploymentSettings::Set("AdNetwork", "fill=0");
    Engine::Platform::AdNetwork::Reset();
    double gameSeconds = 0, bulletSeconds = 0, simSeconds = 0;
    int levels = 0;
    for (auto _ : state) {
        Kerfuzz::App::ResetEngine();
        Kerfuzz::Configs::SetUrlTimeServers("http://127.0.0.1:1/a", "http://127.0.0.1:1/b");
        Engine::Random::InitState(static_cast<uint64_t>(state.range(0)));
        const auto dir = std::filesystem::temp_directory_path() / ("kerfuzz_bench_session_" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        Kerfuzz::App::Composition::Options o;
        o.dataDir = dir.string();
        o.assetsDir = KERFUZZ_ASSETS_DIR;
        {
            auto game = std::make_unique<Kerfuzz::App::Composition>(o);
            if (!game->LoadMainScene()) {
                state.SkipWithError("the main scene did not load");
                return;
            }
            LevelCount count;
            auto& bus = game->Get<EventManager>();
            bus.Subscribe<Kerfuzz::Event::FinishLevel>(&count, &LevelCount::OnFinish);
            Kerfuzz::App::Autopilot pilot(game->container(), {}, 1);
            std::unique_ptr<KerfuzzBench::BulletTwin> twin;  // follows the game's world; remade when its objects change
            const double simStart = Engine::Time::timeAsDouble();
            for (int frame = 0; frame < 60 * 60 * 20 && !pilot.Done(); ++frame) {
                const auto t0 = Clock::now();
                Engine::Loop::RunFrame(kFrame);
                pilot.Tick();
                gameSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
                if (frame % kSampleEvery != 0) continue;
                btDiscreteDynamicsWorld& world = Engine::detail::PhysicsWorld::Get().bt();
                if (!twin || !twin->Matches(world)) {
                    twin = std::make_unique<KerfuzzBench::BulletTwin>(world);
                    twin->Prime();
                } else {
                    twin->CopyState();
                }
                const auto t1 = Clock::now();
                twin->Step(1);
                const double step = std::chrono::duration<double>(Clock::now() - t1).count();
                bulletSeconds += step * (kSampleEvery * kFrame / Engine::Time::fixedDeltaTime());
            }
            twin.reset();
            simSeconds += Engine::Time::timeAsDouble() - simStart;
            if (!pilot.Done()) state.SkipWithError("the session did not end within 20 minutes of game time");
            bus.Unsubscribe<Kerfuzz::Event::FinishLevel>(&count, &LevelCount::OnFinish);
            levels += count.levels;
        }
        Kerfuzz::App::ResetEngine();
        Engine::PreferencesStore::Open(":memory:");
        std::filesystem::remove_all(dir);
    }
    const double gameRate = simSeconds / gameSeconds;
    const double bulletRate = simSeconds / bulletSeconds;
    state.counters["sim_seconds"] = simSeconds / static_cast<double>(state.iterations());
    state.counters["levels"] = static_cast<double>(levels) / static_cast<double>(state.iterations());
    state.counters["game_sim_per_wall"] = gameRate;
    state.counters["bullet_sim_per_wall"] = bulletRate;
    state.counters["sim_rate_vs_bullet"] = gameRate / bulletRate;
}

}  // namespace

BENCHMARK(BM_HeadlessSession)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
