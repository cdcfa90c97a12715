// Shipped levels with 60 characters (the player idle, 59 bots), played through the real game flow
// headless: a hexagon level (bots chasing their agents from tile to tile) and a race course.
//
// The baseline of every frame benchmark is Bullet's own stepSimulation of copies of the same bodies
// in the same frames (BulletTwin.h): the copies carry the bodies' own gravity and follow the game's
// bodies, velocities included, before each frame; trigger pairs get no narrow phase there.
//
//   BM_RaceLevelFrame     one whole 60 Hz frame of the race (bots on their agents, movement, ground
//                         probe, moving platforms, cannons and fruit, checkpoints, HUD, routines)
//   BM_HexLevelFrame      one whole 60 Hz game frame once the level runs (bots, tiles vanishing,
//                         physics, navigation, HUD, routines); the twin is made again whenever tiles
//                         vanish
//   BM_RaceLevelFrame/250 the same race with 250 characters: the start grid filled out over the start
//                         pad and the first floor; counter: us_per_character (to set against the 60's)
//   BM_FootballLevelFrame one whole 60 Hz frame of the football level (two teams of bots, the balls, the
//                         goals)
//   BM_HexNavRebuild      the navigation mesh rebuilt over the level's floors; counter: ms per floor
// Counters of the frame benchmarks: frame_us (the game's frame), bullet_us (the twin's steps of the
// same frame), frame_per_bullet (their ratio), twins (how often the twin was made anew).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "BulletTwin.h"
#include "app/App.h"
#include "app/Composition.h"
#include "characters/CharactersManager.h"
#include "characters/ICharacter.h"
#include "core/GameManager.h"
#include "core/LevelConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Button.h"
#include "levels/BaseLevelController.h"
#include "levels/hexagon/HexLevelController.h"
#include "levels/race/RaceLevelController.h"
#include "presentation/InfoLevelWindow.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60;

template <class T>
T* FindOne() {
    for (Engine::GameObject* go : Engine::World::Get().AllObjects())
        if (!go->IsDestroyed())
            if (auto* c = go->GetComponent<T>()) return c;
    return nullptr;
}

/// More start places for a race than its grid has: a lattice a metre apart from the back of the grid
/// forward, wherever the floor is at the grid's height and nothing stands on it.
void FillStartGrid(Kerfuzz::Level::RaceLevelController& race, size_t wanted) {
    if (race.StartPositions.empty() || race.StartPositions.size() >= wanted) return;
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const auto& p : race.StartPositions) {
        lo = glm::min(lo, p.Position());
        hi = glm::max(hi, p.Position());
    }
    std::vector<Kerfuzz::Level::LevelPoint> places;
    for (float x = lo.x - 2.0f; x < lo.x + 60.0f && places.size() < wanted; x += 1.0f)
        for (float z = -8.0f; z <= 8.0f && places.size() < wanted; z += 1.0f) {
            Engine::RaycastHit hit;
            const glm::vec3 above(x, lo.y + 2.5f, z);
            if (!Engine::Physics::Raycast(above, {0, -1, 0}, hit, 4.0f, Engine::LayerMask::DefaultRaycastLayers,
                                          Engine::QueryTriggerInteraction::Ignore))
                continue;
            if (std::abs(hit.point.y - lo.y) > 0.3f || hit.normal.y < 0.95f) continue;
            // Room on every side, so nobody starts against a rail.
            bool room = true;
            for (const glm::vec3 side : {glm::vec3(0.5f, 0, 0), glm::vec3(-0.5f, 0, 0), glm::vec3(0, 0, 0.5f), glm::vec3(0, 0, -0.5f)}) {
                Engine::RaycastHit h;
                room = room && Engine::Physics::Raycast(above + side, {0, -1, 0}, h, 4.0f, Engine::LayerMask::DefaultRaycastLayers,
                                                        Engine::QueryTriggerInteraction::Ignore) &&
                       std::abs(h.point.y - hit.point.y) < 0.05f;
            }
            if (room) places.push_back({nullptr, hit.point + glm::vec3(0, 0.05f, 0)});
        }
    if (places.size() > race.StartPositions.size()) race.StartPositions = places;
}

/// The game on a data folder of its own, one level opened alone with `characters` characters (the
/// player idle, the rest bots) and started.
class PlayedLevel {
public:
    explicit PlayedLevel(const std::string& levelId, int characters = 60) {
        Engine::Log::SetLevel(Engine::LogLevel::Error);
        dir_ = std::filesystem::temp_directory_path() / ("kerfuzz_bench_" + levelId + "_" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        Kerfuzz::App::Composition::Options o;
        o.dataDir = dir_.string();
        o.assetsDir = KERFUZZ_ASSETS_DIR;
        game_ = std::make_unique<Kerfuzz::App::Composition>(o);
        game_->LoadMainScene();
        for (auto& s : game_->Get<Kerfuzz::Level::LevelConfig>().LevelSoloInfos)
            if (s.IdLevel == levelId) s.MaxChar = characters;
        if (characters > 60) {
            // As --bots does: the characters scene brings the bots, the race gets the places.
            game_->Get<Kerfuzz::Character::CharactersManager>().SetBotLimit(characters - 1);
            loaded_ = Engine::SceneManager::AddSceneLoaded([characters](Engine::Scene& scene) {
                Kerfuzz::App::SizeTheField(scene, characters - 1);
                for (Engine::GameObject* root : scene.GetRootGameObjects())
                    for (auto* race : root->GetComponentsInChildren<Kerfuzz::Level::RaceLevelController>(true))
                        FillStartGrid(*race, static_cast<size_t>(characters));
            });
        }
        auto& gm = game_->Get<Kerfuzz::Game::GameManager>();
        gm.SetGameMode(Kerfuzz::Game::GameMode::SoloMap);
        gm.StartLevel(levelId);
        for (int i = 0; i < 60 * 30; ++i) {
            Engine::Loop::RunFrame(kFrame);
            auto* info = FindOne<Kerfuzz::UI::InfoLevelWindow>();
            if (info && info->CanClose()) {
                info->CloseButton->Press();
                break;
            }
        }
        level_ = FindOne<Kerfuzz::Level::BaseLevelController>();
        for (int i = 0; i < 60 * 8 && level_ && !running(); ++i) Engine::Loop::RunFrame(kFrame);
    }
    ~PlayedLevel() {
        if (loaded_ >= 0) Engine::SceneManager::RemoveCallback(loaded_);
        game_.reset();
        Kerfuzz::App::ResetEngine();
        std::filesystem::remove_all(dir_);
    }
    bool running() const { return level_ && level_->state() == Kerfuzz::Level::BaseLevelController::State::Running; }
    Kerfuzz::Level::BaseLevelController* level_ = nullptr;

private:
    int loaded_ = -1;
    std::filesystem::path dir_;
    std::unique_ptr<Kerfuzz::App::Composition> game_;
};

/// Game frames against Bullet stepping copies of the same bodies. The copies follow the game's bodies
/// before every frame (untimed); a new twin is made whenever the game's set of objects changes (tiles
/// vanish, fruit come and go).
void FramesAgainstBullet(benchmark::State& state, PlayedLevel& game) {
    if (!game.running()) {
        state.SkipWithError("the level did not start");
        return;
    }
    btDiscreteDynamicsWorld& world = Engine::detail::PhysicsWorld::Get().bt();
    std::unique_ptr<KerfuzzBench::BulletTwin> twin;
    double gameSeconds = 0, bulletSeconds = 0;
    int64_t frames = 0, twins = 0;
    for (auto _ : state) {
        // The twin starts where the game is before its frame, and is handed the same frame.
        if (!twin || !twin->Matches(world)) {
            twin = std::make_unique<KerfuzzBench::BulletTwin>(world);
            twin->Prime();
            ++twins;
        } else {
            twin->CopyState();
        }
        auto t0 = Clock::now();
        Engine::Loop::RunFrame(kFrame);
        gameSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        t0 = Clock::now();
        twin->Frame(kFrame);
        bulletSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        ++frames;
    }
    state.counters["twins"] = static_cast<double>(twins);
    const double frameUs = 1e6 * gameSeconds / static_cast<double>(frames);
    const double bulletUs = 1e6 * bulletSeconds / static_cast<double>(frames);
    state.counters["frame_us"] = frameUs;
    state.counters["bullet_us"] = bulletUs;
    state.counters["frame_per_bullet"] = frameUs / bulletUs;
    // Simulated seconds per wall second, the game's against Bullet's alone on the same bodies.
    state.counters["sim_rate_vs_bullet"] = bulletUs / frameUs;
    state.counters["bodies"] = twin ? twin->bodies() : 0;
}

int CharactersRunning() {
    int n = 0;
    for (Engine::GameObject* go : Engine::World::Get().AllObjects())
        if (!go->IsDestroyed() && go->activeInHierarchy() && go->GetComponent<Kerfuzz::Character::ICharacter>()) ++n;
    return n;
}

void BM_RaceLevelFrame(benchmark::State& state) {
    PlayedLevel game("race_meadow", static_cast<int>(state.range(0)));
    const int characters = CharactersRunning();
    FramesAgainstBullet(state, game);
    state.counters["characters"] = characters;
    state.counters["us_per_character"] = state.counters["frame_us"] / std::max(1, characters);
}

void BM_FootballLevelFrame(benchmark::State& state) {
    PlayedLevel game("football_pitch");
    FramesAgainstBullet(state, game);
}

void BM_HexLevelFrame(benchmark::State& state) {
    PlayedLevel game("hex_sky");
    FramesAgainstBullet(state, game);
    if (auto* hex = dynamic_cast<Kerfuzz::Level::HexLevelController*>(game.level_))
        state.counters["tiles"] = static_cast<double>(hex->Tiles().size());
}

void BM_HexNavRebuild(benchmark::State& state) {
    PlayedLevel game("hex_sky");
    auto* hex = dynamic_cast<Kerfuzz::Level::HexLevelController*>(game.level_);
    Engine::NavMeshSurface* surface = hex ? hex->navMeshBuilder : nullptr;
    if (!surface) {
        state.SkipWithError("the hexagon level has no navigation surface");
        return;
    }
    double ms = 0;
    int64_t builds = 0;
    for (auto _ : state) {
        surface->BuildNavMesh();
        ms += surface->lastBuildMilliseconds();
        ++builds;
    }
    const int floors = std::max(1, hex->FloorsBuilt());
    state.counters["build_ms"] = ms / static_cast<double>(builds);
    state.counters["ms_per_floor"] = ms / static_cast<double>(builds) / floors;
    state.counters["floors"] = floors;
    state.counters["first_build_ms"] = hex->NavBuildMilliseconds();
}

}  // namespace

BENCHMARK(BM_RaceLevelFrame)->Arg(60)->Arg(250)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(BM_FootballLevelFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(BM_HexLevelFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(BM_HexNavRebuild)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
