// A crowd of characters on a flat arena with obstacles, half standing and half running in circles.
//
//   BM_CharacterFrame/N   one whole frame (movement, ground probe, physics step with its callbacks);
//                         counters: frame and in-frame physics step time, their ratio, cost per character
//   BM_PhysicsStep/N      the physics step alone on the same kind of crowd (movement switched off)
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

namespace {

using Kerfuzz::Character::CharacterMovement;
using Kerfuzz::Character::CharacterMovementSystem;
using Clock = std::chrono::steady_clock;

constexpr float kStep = 0.02f;  // one frame = one physics step, so the two compare directly
constexpr float kSpacing = 2.5f;

/// The arena, its obstacles and N characters from the game's template, level started.
class Crowd {
public:
    explicit Crowd(int n) {
        Engine::Log::SetLevel(Engine::LogLevel::Error);
        Reset();
        Engine::SceneManager::SetAssetsRoot(KERFUZZ_ASSETS_DIR);
        container_ = std::make_unique<Engine::Container>();
        container_->BindSingle<EventManager>();
        container_->BindSingle<CharacterMovementSystem>();
        container_->Build();
        Engine::Container* c = container_.get();
        Engine::SceneManager::SetInjector([c](Engine::Component& comp) { comp.Inject(*c); });
        Engine::Loop::hooks().tick.push_back([c] { c->Tick(); });
        // The physics step, timed, in place of the plain hook Physics::Install adds.
        Engine::Loop::hooks().physicsStep.push_back([this] {
            const auto t0 = Clock::now();
            Engine::Physics::Simulate(Engine::Time::fixedDeltaTime());
            stepSeconds_ += std::chrono::duration<double>(Clock::now() - t0).count();
        });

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
        const Engine::Prefab prefab = Engine::Prefab::Load("Character");
        for (int i = 0; i < n; ++i) {
            const glm::vec3 at(origin + (i % side) * kSpacing, 0.02f, origin + (i / side) * kSpacing);
            Engine::GameObject* go = Engine::Instantiate(prefab, at, glm::quat(1, 0, 0, 0));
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
        Engine::Physics::Shutdown();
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
        Engine::Loop::RunFrame(kStep);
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
    double frameSeconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        crowd.Frame();
        frameSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        ++frames;
    }
    const double frameUs = 1e6 * frameSeconds / static_cast<double>(frames);
    const double stepUs = 1e6 * crowd.stepSeconds_ / static_cast<double>(frames);
    state.counters["frame_us"] = frameUs;
    state.counters["step_us"] = stepUs;
    state.counters["frame_per_step"] = frameUs / stepUs;
    state.counters["us_per_character"] = frameUs / n;
}

void BM_PhysicsStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Crowd crowd(n);
    crowd.Freeze();
    for (auto _ : state) Engine::Physics::Simulate(kStep);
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
