// The main menu as the player meets it:
//   - one UI frame of the real main scene with every window built once (layout and draw lists),
//     against Dear ImGui's own draw calls for the same rectangles and texts in the same run;
//   - one whole headless game frame on the menu (its share of a 60 fps frame);
//   - cold start to an interactive menu (services built, main scene loaded, the main menu open),
//     headless and windowed (SDL's off-screen driver), against the libraries' own calls on the
//     same start-up work: parsing the same JSON files and opening SQLite; creating the SDL window
//     and GL context.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <SDL.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Composition.h"
#include "core/Configs.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Loop.h"
#include "engine/core/World.h"
#include "engine/io/PreferencesStore.h"
#include "engine/ui/CanvasPainter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutPass.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFonts.h"
#include "ui/Window.h"
#include "ui/WindowManager.h"

namespace {

constexpr glm::vec2 kScreen{1920, 1080};
constexpr double kBudgetMs = 1000.0 / 60.0;
using Clock = std::chrono::steady_clock;

std::string DataDir() { return (std::filesystem::temp_directory_path() / ("kz_bench_menu_" + std::to_string(getpid()))).string(); }

std::unique_ptr<Kerfuzz::App::Composition> Start(bool headless) {
    Kerfuzz::App::ResetEngine();
    Kerfuzz::Configs::SetUrlTimeServers("http://127.0.0.1:1/a", "http://127.0.0.1:1/b");
    Kerfuzz::App::Composition::Options o;
    o.headless = headless;
    o.dataDir = DataDir();
    o.assetsDir = KERFUZZ_ASSETS_DIR;
    o.generatedDir = KERFUZZ_GENERATED_DIR;
    o.openPreferences = false;
    Engine::PreferencesStore::Open(":memory:");
    return std::make_unique<Kerfuzz::App::Composition>(o);
}

// Until the main menu is the open window: what a player waits for before the first click.
bool ReachMenu(Kerfuzz::App::Composition& game) {
    if (!game.LoadMainScene()) return false;
    auto& windows = game.Get<Kerfuzz::UI::WindowManager>();
    for (int i = 0; i < 10; ++i) {
        if (auto* w = windows.ActiveWindow(); w && w->Type() == Kerfuzz::UI::MainSceneWindows::MainMenu) return true;
        Engine::Loop::RunFrame(1.0f / 60);
    }
    return false;
}

struct Menu {
    std::unique_ptr<Kerfuzz::App::Composition> game = Start(true);
    Engine::UI::CanvasPainter painter{Engine::UI::UISettings{}};
    bool ok = false;
    Menu() {
        ok = ReachMenu(*game);
        // Every window opened once, so each is built and woken, then back to the menu.
        auto& bus = game->Get<EventManager>();
        for (int id : {2, 3, 4, 5, 6, 0, 1}) {
            bus.Send(Kerfuzz::UI::ChangeWindow{.Type = static_cast<Kerfuzz::UI::MainSceneWindows>(id)});
            Engine::Loop::RunFrames(2);
        }
    }
    ~Menu() {
        game.reset();
        std::filesystem::remove_all(DataDir());
    }
};

void Budget(benchmark::State& state, Clock::time_point start) {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() /
                      static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["budget_pct"] = 100.0 * ms / kBudgetMs;
}

void BM_MainMenuUiFrame(benchmark::State& state) {
    Menu menu;
    if (!menu.ok) return state.SkipWithError("the main menu did not open");
    int vertices = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        ImDrawData* data = menu.painter.BuildFrame(kScreen, 1.0f / 60);
        vertices = data->TotalVtxCount;
        benchmark::DoNotOptimize(data);
    }
    Budget(state, start);
    state.counters["graphics"] = static_cast<double>(Engine::UI::LayoutPass::Drawables().size());
    state.counters["vertices"] = vertices;
}
BENCHMARK(BM_MainMenuUiFrame)->Unit(benchmark::kMicrosecond);

// Baseline: Dear ImGui's own AddRectFilled / AddText for the same visible rectangles and texts.
void BM_MainMenuUiFrame_Baseline_ImGuiDirect(benchmark::State& state) {
    Menu menu;
    if (!menu.ok) return state.SkipWithError("the main menu did not open");
    menu.painter.BuildFrame(kScreen, 1.0f / 60);
    struct Item {
        ImVec2 a, b;
        ImU32 color;
        float rounding;
        std::string text;
        float size;
        bool bold;
    };
    std::vector<Item> items;
    for (const auto& d : Engine::UI::LayoutPass::Drawables()) {
        if (!d.graphic->isActiveAndEnabled()) continue;
        const auto& r = d.graphic->rectTransform().screenRect();
        Item it{{r.x, r.y}, {r.x + r.width, r.y + r.height}, Engine::UI::Graphic::Pack(d.graphic->color), 0, {}, 0, false};
        if (auto* img = dynamic_cast<const Engine::UI::Image*>(d.graphic)) it.rounding = img->cornerRadius * d.pixelsPerUnit;
        if (auto* t = dynamic_cast<const Engine::UI::Text*>(d.graphic)) {
            it.text = t->text;
            it.size = t->fontSize * d.pixelsPerUnit;
            it.bold = t->fontStyle == Engine::UI::Text::FontStyle::Bold;
        }
        items.push_back(std::move(it));
    }
    ImGui::SetCurrentContext(menu.painter.context());
    const auto start = Clock::now();
    for (auto _ : state) {
        ImGui::GetIO().DisplaySize = ImVec2(kScreen.x, kScreen.y);
        ImGui::GetIO().DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        ImDrawList& list = *ImGui::GetBackgroundDrawList();
        for (const Item& it : items) {
            if (it.text.empty()) list.AddRectFilled(it.a, it.b, it.color, it.rounding);
            else list.AddText(menu.painter.fonts().font(it.bold), it.size, it.a, it.color, it.text.c_str());
        }
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    Budget(state, start);
    state.counters["graphics"] = static_cast<double>(items.size());
}
BENCHMARK(BM_MainMenuUiFrame_Baseline_ImGuiDirect)->Unit(benchmark::kMicrosecond);

// A whole headless frame on the menu: input, physics steps, update, tweens, end of frame.
void BM_MainMenuGameFrameHeadless(benchmark::State& state) {
    Menu menu;
    if (!menu.ok) return state.SkipWithError("the main menu did not open");
    const auto start = Clock::now();
    for (auto _ : state) Engine::Loop::RunFrame(1.0f / 60);
    Budget(state, start);
}
BENCHMARK(BM_MainMenuGameFrameHeadless)->Unit(benchmark::kMicrosecond);

void ColdStart(benchmark::State& state, bool headless, double goalSeconds) {
    if (!headless) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto game = Start(headless);
        if (!headless && !game->windowOpen()) return state.SkipWithError("no window (GL) could be opened");
        if (!ReachMenu(*game)) return state.SkipWithError("the main menu did not open");
        total += std::chrono::duration<double>(Clock::now() - t0).count();
        state.PauseTiming();
        game.reset();
        std::filesystem::remove_all(DataDir());
        state.ResumeTiming();
    }
    state.counters["goal_pct"] = 100.0 * total / static_cast<double>(state.iterations()) / goalSeconds;
}
void BM_ColdStartToMenuHeadless(benchmark::State& state) { ColdStart(state, true, 0.5); }
void BM_ColdStartToMenuWindowed(benchmark::State& state) { ColdStart(state, false, 1.0); }
BENCHMARK(BM_ColdStartToMenuHeadless)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ColdStartToMenuWindowed)->Unit(benchmark::kMillisecond)->Iterations(3);

// Baseline of the headless start: the same JSON documents parsed by nlohmann and an SQLite database
// opened and closed, with nothing built from them.
void BM_ColdStart_Baseline_ParseAndOpen(benchmark::State& state) {
    std::vector<std::string> texts;
    for (const char* folder : {"configs", "prefabs", "localization"})
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(KERFUZZ_ASSETS_DIR) / folder)) {
            std::ifstream in(e.path());
            texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    std::ifstream scene(std::filesystem::path(KERFUZZ_ASSETS_DIR) / "scenes/Main.json");
    texts.emplace_back(std::istreambuf_iterator<char>(scene), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        for (const auto& t : texts) benchmark::DoNotOptimize(nlohmann::json::parse(t, nullptr, false));
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_ColdStart_Baseline_ParseAndOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

// Baseline of the windowed start: SDL's own window and GL context, made and dropped.
void BM_ColdStart_Baseline_SdlWindow(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    for (auto _ : state) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return state.SkipWithError(SDL_GetError());
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_Window* w = SDL_CreateWindow("bench", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!w) return state.SkipWithError(SDL_GetError());
        SDL_GLContext ctx = SDL_GL_CreateContext(w);
        SDL_GL_DeleteContext(ctx);
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}
BENCHMARK(BM_ColdStart_Baseline_SdlWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
