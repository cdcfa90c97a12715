// CPU cost of submitting one frame: N animated characters (body and face, instanced, baked
// animations switching, random skins and tints) against N plain cubes moving the same way.
// Headless runs the whole scene side (culling, batching, per-instance records) over the null
// backend; with a display, the *_GL runs add the OpenGL calls (Mesa llvmpipe under Xvfb).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "characters/CharacterAnimator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/AssetDatabase.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/render/Render.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"

namespace {

using GameWorld::Characters::CharacterAnimationType;
using GameWorld::Characters::CharacterAnimator;

bool g_window = false;

void Clear() {
    Engine::SceneManager::Reset();
    Engine::World::Get().Clear();
    Engine::Time::Reset();
}

// A camera over a square arena holding n things a metre and a half apart, and a sun with shadows.
std::vector<Engine::Transform*> Arena(int n, const std::function<Engine::GameObject*()>& make) {
    auto& cam = Engine::GameObject::Create("Camera");
    const float side = std::ceil(std::sqrt(static_cast<float>(n))) * 1.5f;
    cam.transform().SetPosition({0, side * 0.9f, -side * 0.9f});
    cam.transform().SetEulerAngles({45, 0, 0});
    cam.AddComponent<Engine::Camera>();
    Engine::GameObject::Create("Sun").AddComponent<Engine::Light>().transform().SetEulerAngles({50, 30, 0});
    std::vector<Engine::Transform*> things;
    const int row = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    for (int i = 0; i < n; ++i) {
        Engine::GameObject* go = make();
        go->transform().SetPosition({(static_cast<float>(i % row) - row * 0.5f) * 1.5f, 0, (static_cast<float>(i / row) - row * 0.5f) * 1.5f});
        things.push_back(&go->transform());
    }
    Engine::Loop::RunFrame(1.0f / 60);  // starts the components
    return things;
}

void Step(std::vector<Engine::Transform*>& things, int frame) {
    Engine::Time::BeginFrame(1.0f / 60);
    Engine::Shader::SetGlobalFloat("_GTime", Engine::Time::time());
    for (size_t i = 0; i < things.size(); ++i) things[i]->Translate({0, 0, (frame & 1) ? 0.01f : -0.01f}, true);
}

void Submit() {
    if (g_window)
        Engine::Renderer::Get().RenderFrame();
    else
        Engine::Renderer::Get().DrawFrame();
}

void BM_Characters(benchmark::State& state) {
    Clear();
    const int n = static_cast<int>(state.range(0));
    const Engine::Prefab look = Engine::Prefab::Load("CharacterLook");
    auto things = Arena(n, [&] { return Engine::Instantiate(look); });
    std::vector<CharacterAnimator*> animators;
    for (auto* t : things)
        for (auto* a : t->gameObject().GetComponentsInChildren<CharacterAnimator>()) animators.push_back(a);
    const CharacterAnimationType* moves[] = {CharacterAnimationType::Get("Walk"), CharacterAnimationType::Get("Run"),
                                             CharacterAnimationType::Get("Idle")};
    int frame = 0, setter = 0;
    for (auto _ : state) {
        Step(things, frame);
        // A tenth of the characters change what they play each frame (locomotion asks twice).
        for (size_t i = static_cast<size_t>(frame % 10); i < animators.size(); i += 10)
            for (int k = 0; k < 2; ++k)
                animators[i]->SetAnimation(&setter, const_cast<CharacterAnimationType*>(moves[(frame / 10) % 3]), 1);
        Submit();
        ++frame;
    }
    const auto& stats = Engine::Renderer::Get().lastFrameStats();
    state.counters["drawn"] = stats.instances;
    state.counters["culled"] = stats.culled;
    state.counters["batches"] = stats.batches;
    Clear();
}

void BM_Cubes(benchmark::State& state) {
    Clear();
    const int n = static_cast<int>(state.range(0));
    auto material = Engine::Materials::Get("Default");
    auto cube = Engine::Meshes::Get("Cube");
    auto things = Arena(n, [&] {
        auto& go = Engine::GameObject::Create("Cube");
        auto& r = go.AddComponent<Engine::MeshRenderer>();
        r.SetMesh(cube);
        r.SetSharedMaterial(material);
        return &go;
    });
    int frame = 0;
    for (auto _ : state) {
        Step(things, frame);
        Submit();
        ++frame;
    }
    state.counters["drawn"] = Engine::Renderer::Get().lastFrameStats().instances;
    state.counters["culled"] = Engine::Renderer::Get().lastFrameStats().culled;
    Clear();
}

}  // namespace

BENCHMARK(BM_Cubes)->Arg(60)->Arg(250)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Characters)->Arg(60)->Arg(250)->Arg(1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    Engine::AssetDatabase::SetRoot(KERFUZZ_ASSETS_DIR);
    Engine::SceneManager::SetAssetsRoot(KERFUZZ_ASSETS_DIR);
    Engine::RenderAssets::SetGeneratedRoot(KERFUZZ_GENERATED_DIR);
    Engine::Random::InitState(1);
    // KERFUZZ_BENCH_GL=1 (with a display) draws through OpenGL instead of the null backend.
    if (const char* gl = std::getenv("KERFUZZ_BENCH_GL"); gl && *gl == '1') {
        Engine::WindowSettings settings;
        settings.vsync = false;
        g_window = Engine::Render::Install(false, settings);
        if (!g_window) return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Engine::Render::Shutdown();
    return 0;
}
