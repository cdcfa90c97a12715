// One UI frame of 200 widgets (a scroll list of 50 rows, each a panel, a label and a button with its
// caption): layout plus building the ImGui draw lists, against the layout alone in the same run. The
// frame's share of a 60 fps budget (16.7 ms) is reported as a counter.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasPainter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutPass.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace {

using namespace Engine::UI;

constexpr glm::vec2 kScreen{1920, 1080};
constexpr double kBudgetMs = 1000.0 / 60.0;

Engine::GameObject& Child(const char* name, Engine::GameObject& parent, glm::vec2 amin, glm::vec2 amax, glm::vec2 pos,
                          glm::vec2 size) {
    auto& go = Engine::GameObject::Create(name);
    go.transform().SetParent(&parent.transform(), false);
    auto& rt = RectTransform::Of(go);
    rt.anchorMin = amin;
    rt.anchorMax = amax;
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return go;
}

Text& Label(Engine::GameObject& go, std::string s, float size, TextAnchor a) {
    auto& t = go.AddComponent<Text>();
    t.text = std::move(s);
    t.fontSize = size;
    t.alignment = a;
    return t;
}

/// 200 widgets under one canvas; returns the number of graphics made.
int BuildScreen() {
    auto& canvasObject = Engine::GameObject::Create("Canvas");
    canvasObject.AddComponent<Canvas>();
    auto& view = Child("view", canvasObject, {0.1f, 0.05f}, {0.9f, 0.95f}, {0, 0}, {0, 0});
    view.AddComponent<Image>().color = {0.1f, 0.1f, 0.15f, 1};
    view.AddComponent<RectMask2D>();
    auto& content = Child("content", view, {0, 1}, {1, 1}, {0, 0}, {0, 50 * 130});
    RectTransform::Of(content).pivot = {0.5f, 1};
    auto& column = content.AddComponent<VerticalLayoutGroup>();
    column.childControlWidth = column.childControlHeight = true;
    column.spacing = 10;
    view.AddComponent<ScrollRect>().content = &RectTransform::Of(content);
    int graphics = 1;
    for (int i = 0; i < 50; ++i) {
        auto& row = Child("row", content, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 120});
        auto& back = row.AddComponent<Image>();
        back.color = {0.25f, 0.3f, 0.4f, 1};
        back.cornerRadius = 16;
        auto& label = Child("label", row, {0, 0}, {0.6f, 1}, {20, 0}, {-40, 0});
        Label(label, "Скин №" + std::to_string(i) + " — Ωmega rare", 40, TextAnchor::MiddleLeft);
        auto& buttonObject = Child("buy", row, {1, 0.5f}, {1, 0.5f}, {-160, 0}, {260, 90});
        buttonObject.AddComponent<Image>().color = {0.3f, 0.75f, 0.35f, 1};
        buttonObject.AddComponent<Button>();
        auto& caption = Child("caption", buttonObject, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        Label(caption, std::to_string(100 + i * 25), 44, TextAnchor::MiddleCenter).fontStyle = Text::FontStyle::Bold;
        graphics += 4;
    }
    return graphics;
}

struct Scene {
    CanvasPainter painter{UISettings{}};
    int graphics = BuildScreen();
    ~Scene() { Engine::World::Get().Clear(); }
};

using Clock = std::chrono::steady_clock;

void Report(benchmark::State& state, int graphics, Clock::time_point start) {
    state.SetItemsProcessed(state.iterations() * graphics);
    state.counters["graphics"] = graphics;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() /
                      static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["budget_pct"] = 100.0 * ms / kBudgetMs;  // share of a 60 fps frame
}

// Layout and draw lists, as a windowed frame does them (the GL upload of the lists excluded).
void BM_UiFrame200_LayoutAndDraw(benchmark::State& state) {
    Scene scene;
    int vertices = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        ImDrawData* data = scene.painter.BuildFrame(kScreen, 1.0f / 60);
        vertices = data->TotalVtxCount;
        benchmark::DoNotOptimize(data);
    }
    Report(state, scene.graphics, start);
    state.counters["vertices"] = vertices;
}
BENCHMARK(BM_UiFrame200_LayoutAndDraw)->Unit(benchmark::kMicrosecond);

// Baseline: the same widgets laid out and listed for drawing and hit testing, but not drawn.
void BM_UiFrame200_Baseline_LayoutOnly(benchmark::State& state) {
    Scene scene;
    const auto start = Clock::now();
    for (auto _ : state) {
        LayoutPass::Run(kScreen, {0, 0, kScreen.x, kScreen.y}, &scene.painter.fonts());
        benchmark::DoNotOptimize(LayoutPass::Drawables().data());
    }
    Report(state, scene.graphics, start);
}
BENCHMARK(BM_UiFrame200_Baseline_LayoutOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
