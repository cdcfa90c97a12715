// A crowd of characters on a flat arena with obstacles, half standing and half running in circles.
//
//   BM_CharacterFrame/N   one whole 60 Hz game frame (input, 50 Hz steps with movement, ground probe and
//                         contact callbacks, animators, skins, routines, the headless render hook) of N
//                         characters built from the game's template with their looks, against Bullet's
//                         own stepSimulation of copies of the same bodies, moving the same way, in the
//                         same frames; counters: both times, their ratio, cost per character
//   BM_PhysicsStep/N      the engine's physics step alone on the same kind of crowd (movement switched off)
//   BM_ProbeBatched/N     the ground probe as one batch on the worker threads
//   BM_ProbeOneByOne/N    the same casts one after another on the main thread
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "characters/CharacterMovement.h"
#include "characters/CharacterMovementSystem.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/routines/Routines.h"
#include "engine/core/Runtime.h"
#include "engine/core/Paths.h"
#include "engine/io/AssetDatabase.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderAssets.h"
#include "app/Composition.h"
#include "BulletTwin.h"

namespace {

using KerfuzzBench::BulletTwin;
using Kerfuzz::Character::CharacterMovement;
using Kerfuzz::Character::CharacterMovementSystem;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60;  // the game's frame; physics steps at its own 50 Hz inside it
constexpr float kSpacing = 2.5f;

/// The arena, its obstacles and N characters from the game's template wearing their looks (body
/// and face animators, skin controllers), on the engine as a headless run installs it; level started.
class Crowd {
public:
    explicit Crowd(int n) {
        Engine::Log::SetLevel(Engine::LogLevel::Error);
        Reset();
        Engine::SceneManager::SetAssetsRoot(KERFUZZ_ASSETS_DIR);
        Engine::AssetDatabase::SetRoot(KERFUZZ_ASSETS_DIR);
        Engine::Paths::SetGeneratedDir(KERFUZZ_GENERATED_DIR);
        Engine::RenderAssets::SetGeneratedRoot(KERFUZZ_GENERATED_DIR);
        Kerfuzz::App::InstallEngine(true);
        container_ = std::make_unique<Engine::Container>();
        container_->BindSingle<EventManager>();
        container_->BindSingle<CharacterMovementSystem>();
        container_->Build();
        Engine::Container* c = container_.get();
        Engine::SceneManager::SetInjector([c](Engine::Component& comp) { comp.Inject(*c); });
        Engine::Loop::hooks().tick.push_back([c] { c->Tick(); });
        // Time the engine's physics step (Bullet's step and the engine's sync and callbacks) inside the frame.
        auto steps = std::move(Engine::Loop::hooks().physicsStep);
        Engine::Loop::hooks().physicsStep = {[this, steps] {
            const auto t0 = Clock::now();
            for (const auto& h : steps) h();
            stepSeconds_ += std::chrono::duration<double>(Clock::now() - t0).count();
        }};

        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
        const float extent = side * kSpacing + 40.0f;
        auto& ground = Engine::GameObject::Create("Arena");
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<Engine::BoxCollider>().SetSize({extent, 1, extent});
        const float origin = -0.5f * (side - 1) * kSpacing;
        for (int i = 0; i < (side - 1) * (side - 1); i += 3) {
            const float x = origin + (i % (side - 1) + 0.5f) * kSpacing;
            const float z = origin + (i / (side - 1) + 0.5f) * kSpacing;
            auto& box = Engine::GameObject::Create("Obstacle");
            box.transform().SetPosition({x, 0.4f, z});
            box.AddComponent<Engine::BoxCollider>().SetSize({0.8f, 0.8f, 0.8f});
        }
        // A character as the levels place it: the template, its look as a child, step clouds
        // following the body's animator.
        const auto character = [](const char* look) {
            return Engine::Prefab{look, std::make_shared<const nlohmann::json>(nlohmann::json{
                                            {"prefab", "Character"},
                                            {"name", "Character"},
                                            {"children", {{{"prefab", look}, {"name", "Look"}}}},
                                            {"overrides", {{"StepClouds", {{"animator", "./Look/Body"}}}}}})};
        };
        const Engine::Prefab player = character("PlayerCharacterLook");
        const Engine::Prefab bot = character("CharacterLook");
        for (int i = 0; i < n; ++i) {
            const glm::vec3 at(origin + (i % side) * kSpacing, 0.02f, origin + (i / side) * kSpacing);
            Engine::GameObject* go = Engine::Instantiate(i == 0 ? player : bot, at, glm::quat(1, 0, 0, 0));
            characters_.push_back(go->GetComponent<CharacterMovement>());
        }
        container_->Resolve<EventManager>().Send(Kerfuzz::Event::StartLevel{});
        for (int i = 0; i < 100; ++i) Frame();  // settle and get going
        stepSeconds_ = 0;
    }
    ~Crowd() {
        Reset();
        Engine::SceneManager::SetInjector({});
        container_.reset();
        Kerfuzz::App::ShutdownEngine();
    }

    /// Half stand, half run round in circles (about 6.5 units across).
    void Steer() {
        const float t = Engine::Time::time();
        for (size_t i = 0; i < characters_.size(); ++i) {
            if (i % 2 == 0) continue;
            const float a = t + static_cast<float>(i);
            characters_[i]->moveDirection = {std::cos(a), 0.0f, std::sin(a)};
        }
    }
    void Frame() {
        Steer();
        Engine::Loop::RunFrame(kFrame);
    }
    void Freeze() {
        for (auto* m : characters_) m->SetEnabled(false);
    }
    std::vector<Engine::SphereCastCommand> ProbeCommands() const {
        std::vector<Engine::SphereCastCommand> out;
        for (auto* m : characters_) {
            const Engine::CapsuleCollider* cap = m->capsuleCollider;
            Engine::SphereCastCommand c;
            c.origin = cap->transform().TransformPoint(cap->center());
            c.radius = 0.6f * cap->radius();
            c.distance = 0.6f * cap->height();
            c.queryTriggerInteraction = Engine::QueryTriggerInteraction::Ignore;
            out.push_back(c);
        }
        return out;
    }

    double stepSeconds_ = 0;

private:
    static void Reset() {
        Engine::ResetRuntime();
    }
    std::unique_ptr<Engine::Container> container_;
    std::vector<CharacterMovement*> characters_;
};

void BM_CharacterFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Crowd crowd(n);
    BulletTwin twin(Engine::detail::PhysicsWorld::Get().bt());
    double gameSeconds = 0, bulletSeconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        crowd.Frame();
        gameSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        twin.CopyState();
        t0 = Clock::now();
        twin.Frame(kFrame);
        bulletSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        ++frames;
    }
    const double frameUs = 1e6 * gameSeconds / static_cast<double>(frames);
    const double bulletUs = 1e6 * bulletSeconds / static_cast<double>(frames);
    state.counters["frame_us"] = frameUs;
    state.counters["bullet_us"] = bulletUs;
    state.counters["engine_step_us"] = 1e6 * crowd.stepSeconds_ / static_cast<double>(frames);
    state.counters["frame_per_bullet"] = frameUs / bulletUs;
    state.counters["us_per_character"] = frameUs / n;
    state.counters["bodies"] = twin.bodies();
    state.counters["manifolds_game"] = Engine::detail::PhysicsWorld::Get().bt().getDispatcher()->getNumManifolds();
    state.counters["manifolds_bullet"] = twin.manifolds();
    state.counters["drift"] = twin.Drift();
}

void BM_PhysicsStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Crowd crowd(n);
    crowd.Freeze();
    for (auto _ : state) Engine::Physics::Simulate(Engine::Time::fixedDeltaTime());
    state.counters["us_per_character"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ProbeBatched(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)));
    const auto commands = crowd.ProbeCommands();
    std::vector<Engine::RaycastHit> hits(commands.size());
    for (auto _ : state) {
        Engine::Physics::SphereCastBatch(commands, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["workers"] = Engine::Physics::workerCount();
}

void BM_ProbeOneByOne(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)));
    const auto commands = crowd.ProbeCommands();
    std::vector<Engine::RaycastHit> hits(commands.size());
    for (auto _ : state) {
        for (size_t i = 0; i < commands.size(); ++i) {
            const auto& c = commands[i];
            Engine::Physics::SphereCast(c.origin, c.radius, c.direction, hits[i], c.distance, c.layerMask,
                                        c.queryTriggerInteraction);
        }
        benchmark::DoNotOptimize(hits.data());
    }
}

BENCHMARK(BM_CharacterFrame)->Arg(60)->Arg(250)->Arg(1000)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_PhysicsStep)->Arg(60)->Arg(250)->Arg(1000)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ProbeBatched)->Arg(60)->Arg(250)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProbeOneByOne)->Arg(60)->Arg(250)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
