// Routines stepped per frame and scene loading, each against a plain baseline in the same run.
#include <benchmark/benchmark.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/routines/Routines.h"

namespace {

// Adds one per resume and has no end of its own, so it stays alive until the routines are cleared.
// The coroutine keeps counter by reference, so the caller's variable must outlive it.
Engine::Routine Spinner(int& counter) {
    for (;;) {
        ++counter;
        co_await Engine::NextFrame();
    }
}

// 10 000 live routines resumed in one frame.
void BM_Routines10k_Step(benchmark::State& state) {
    Engine::Routines::Clear();
    int counter = 0;
    for (int i = 0; i < 10000; ++i) Engine::Routines::Start(&counter, Spinner(counter));
    for (auto _ : state) {
        // Advancing the clock by 1/60 s sits inside the timed loop, so its cost counts towards the
        // result along with the resumes.
        Engine::Time::BeginFrame(1.0f / 60);
        Engine::Routines::Step();
    }
    benchmark::DoNotOptimize(counter);
    // Has to come before the function returns, because the endless routines still refer to the
    // local counter.
    Engine::Routines::Clear();
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Routines10k_Step)->Unit(benchmark::kMicrosecond);

// Baseline: the same work as 10 000 std::function calls.
void BM_Routines10k_Baseline_Functions(benchmark::State& state) {
    int counter = 0;
    std::vector<std::function<void()>> fns(10000, [&counter] { ++counter; });
    for (auto _ : state)
        for (auto& f : fns) f();
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Routines10k_Baseline_Functions)->Unit(benchmark::kMicrosecond);

// Builds groups of one root with four children, so 5000 objects become 1000 roots and 4000
// children. The count is rounded down to a multiple of five: 7 would give a single group of 5.
nlohmann::json SceneOf(int objects) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < objects / 5; ++i) {
        nlohmann::json root = {{"name", "Group" + std::to_string(i)}, {"position", {i, 0, 0}}, {"children", nlohmann::json::array()}};
        for (int k = 0; k < 4; ++k) root["children"].push_back({{"name", "Item" + std::to_string(k)}, {"position", {0, k, 0}}});
        list.push_back(root);
    }
    return {{"objects", list}};
}

// Loading a scene of 5 000 objects from data (build, wake, then unload).
void BM_LoadScene5000(benchmark::State& state) {
    Engine::SceneManager::RegisterSceneData("Bench", SceneOf(5000));
    for (auto _ : state) {
        Engine::SceneManager::LoadScene("Bench");
        // The timer stops here so that only LoadScene is measured; the unload and the frame step
        // after it stay out of the result.
        state.PauseTiming();
        Engine::SceneManager::UnloadSceneAsync("Bench");
        Engine::Time::BeginFrame(1.0f / 60);
        Engine::SceneManager::ProcessPending();
        state.ResumeTiming();
    }
    Engine::SceneManager::Reset();
}
BENCHMARK(BM_LoadScene5000)->Unit(benchmark::kMillisecond);

// Baseline: creating the same 5 000 objects by code.
void BM_LoadScene5000_Baseline_CreateByCode(benchmark::State& state) {
    for (auto _ : state) {
        // 1000 roots with four children each match the 5 000 objects of the scene data, but with
        // fixed names and no positions set.
        for (int i = 0; i < 1000; ++i) {
            auto& root = Engine::GameObject::Create("Group");
            for (int k = 0; k < 4; ++k) Engine::GameObject::Create("Item").transform().SetParent(&root.transform(), false);
        }
        state.PauseTiming();
        Engine::World::Get().Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadScene5000_Baseline_CreateByCode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
