// The race course with 60 characters in a real window (Xvfb and Mesa's software GL on a desktop
// without a GPU): peak memory above an empty window of the same size on the same GL driver, and the
// frame rate the game reaches.
//
// Each measurement runs in a process of its own (this program started again with a mode), since a
// process's peak resident size (VmHWM) only ever grows:
//   empty     SDL's own window and GL 3.3 core context, 1280x720, cleared and shown for the frames
//   headless  the game without a window on the same level and frames (what is not drawing)
//   window    the game windowed, the level running, vsync and the frame pacer off
// Reported: each peak, the window's peak above the empty window (goal: at most 100 MB), frames per
// second of the running level (goal: 60) with the slowest frame and the CPU time a frame takes over
// all threads (the GL driver draws on threads of its own, so a busy machine lowers the rate first),
// and on the game's own thread, the resident size once the menu is up and once the level runs, and
// what the renderer drew.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" build/default/bench_window_race [FRAMES]
//   ... bench_window_race window FRAMES [SHOT.png]   one windowed run (its numbers; a screenshot)
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "app/Composition.h"
#include "characters/CharacterBase.h"
#include "core/Configs.h"
#include "core/GameManager.h"
#include "core/DeploymentSettings.h"
#include "core/LevelConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/World.h"
#include "engine/io/PreferencesStore.h"
#include "engine/render/Render.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/Button.h"
#include "levels/BaseLevelController.h"
#include "presentation/InfoLevelWindow.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1280, kHeight = 720;
constexpr double kGoalAboveEmptyMb = 100, kGoalFps = 60;

// CPU time of every thread of this process so far.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// "VmHWM" (the peak) or "VmRSS" (now) of this process in MB.
double StatusMb(const char* field) {
    std::ifstream in("/proc/self/status");
    const size_t n = std::strlen(field);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::strtod(line.c_str() + n + 1, nullptr) / 1024.0;
    return 0;
}
double PeakMb() { return StatusMb("VmHWM"); }

// CPU time of the calling thread (the game's own: simulation, draw lists, GL calls, vertex stage).
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}


template <class T>
T* FindOne() {
    for (Engine::GameObject* go : Engine::World::Get().AllObjects())
        if (!go->IsDestroyed())
            if (auto* c = go->GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
int Count() {
    int n = 0;
    for (Engine::GameObject* go : Engine::World::Get().AllObjects())
        if (!go->IsDestroyed() && go->GetComponent<T>()) ++n;
    return n;
}

int EmptyWindow(int frames) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* w = SDL_CreateWindow("empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight, SDL_WINDOW_OPENGL);
    if (!w) return 1;
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) return 1;
    SDL_GL_SetSwapInterval(0);
    const auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) {
        for (SDL_Event e; SDL_PollEvent(&e);) {
        }
        glClearColor(0.2f, 0.3f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(w);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("%.1f %.1f\n", PeakMb(), frames / seconds);
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}

int Game(int frames, bool headless, const char* screenshot) {
    Engine::Log::SetLevel(Engine::LogLevel::Error);
    const auto dir = std::filesystem::temp_directory_path() / ("kerfuzz_bench_window_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    Kerfuzz::Configs::SetUrlTimeServers("http://127.0.0.1:1/a", "http://127.0.0.1:1/b");
    Engine::PreferencesStore::Open(":memory:");
    // No ad covers the course: a player closes one at once, and its overlay is not what is measured.
    Kerfuzz::DeploymentSettings::Load(std::string(KERFUZZ_ASSETS_DIR) + "/configs/Deployment.json");
    Kerfuzz::DeploymentSettings::Set("AdNetwork", "fill=0");
    int rc = 0;
    {
        Kerfuzz::App::Composition::Options o;
        o.headless = headless;
        o.dataDir = dir.string();
        o.assetsDir = KERFUZZ_ASSETS_DIR;
        o.generatedDir = KERFUZZ_GENERATED_DIR;
        o.openPreferences = false;
        Kerfuzz::App::Composition game(o);
        if ((!headless && !game.windowOpen()) || !game.LoadMainScene()) return 1;
        const double menuMb = StatusMb("VmRSS");
        Engine::Window* window = Engine::Render::MainWindow();
        if (window) window->SetVSync(false);
        Engine::Loop::SetTargetFrameRate(0);
        for (auto& s : game.Get<Kerfuzz::Level::LevelConfig>().LevelSoloInfos)
            if (s.IdLevel == "race_meadow") s.MaxChar = 60;
        auto& gm = game.Get<Kerfuzz::Game::GameManager>();
        gm.SetGameMode(Kerfuzz::Game::GameMode::SoloMap);
        gm.StartLevel("race_meadow");
        auto last = Clock::now();
        auto frame = [&] {
            const auto now = Clock::now();
            const float dt = headless ? 1.0f / 60 : std::min(0.1f, std::chrono::duration<float>(now - last).count());
            last = now;
            Engine::Loop::RunFrame(dt);
        };
        for (int i = 0; i < 60 * 60; ++i) {
            frame();
            auto* info = FindOne<Kerfuzz::UI::InfoLevelWindow>();
            if (info && info->CanClose()) {
                info->CloseButton->Press();
                break;
            }
        }
        auto* level = FindOne<Kerfuzz::Level::BaseLevelController>();
        auto running = [&] { return level && level->state() == Kerfuzz::Level::BaseLevelController::State::Running; };
        for (int i = 0; i < 60 * 30 && !running(); ++i) frame();
        if (!running()) {
            rc = 1;
        } else {
            const double runningMb = StatusMb("VmRSS");
            double slowest = 0;
            const auto t0 = Clock::now();
            const double cpu0 = CpuSeconds(), main0 = ThreadCpuSeconds();
            for (int i = 0; i < frames; ++i) {
                const auto f0 = Clock::now();
                frame();
                slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - f0).count());
            }
            const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
            const double cpuMs = 1000 * (CpuSeconds() - cpu0) / frames;
            const double mainMs = 1000 * (ThreadCpuSeconds() - main0) / frames;
            if (screenshot && !headless) Engine::Renderer::Get().SaveScreenshot(screenshot);
            const auto& stats = Engine::Renderer::Get().lastFrameStats();
            std::printf("%.1f %.1f %.1f %.2f %d %d %d %d %.1f %.1f %.2f\n", PeakMb(), frames / seconds, 1000 * slowest, cpuMs,
                        stats.instances, stats.batches, stats.shadowBatches, Count<Kerfuzz::Character::CharacterBase>(), menuMb,
                        runningMb, mainMs);
        }
    }
    Kerfuzz::App::ResetEngine();
    std::filesystem::remove_all(dir);
    return rc;
}

// Runs this program again in `mode` and reads the numbers it prints.
std::vector<double> Child(const char* mode, int frames) {
    const std::string cmd = "/proc/" + std::to_string(getpid()) + "/exe " + mode + " " + std::to_string(frames);
    std::vector<double> out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        for (double v; std::fscanf(p, "%lf", &v) == 1;) out.push_back(v);
        if (pclose(p) != 0) out.clear();
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const bool mode = argc > 1 && !std::isdigit(static_cast<unsigned char>(argv[1][0]));
    const int frames = std::max(1, std::atoi(argc > (mode ? 2 : 1) ? argv[mode ? 2 : 1] : "600"));
    if (mode && std::strcmp(argv[1], "empty") == 0) return EmptyWindow(frames);
    if (mode && std::strcmp(argv[1], "window") == 0) return Game(frames, false, argc > 3 ? argv[3] : nullptr);
    if (mode && std::strcmp(argv[1], "headless") == 0) return Game(frames, true, nullptr);
    if (mode) {
        std::fprintf(stderr, "usage: %s [FRAMES] | empty|headless|window FRAMES [SHOT.png]\n", argv[0]);
        return 2;
    }

    const auto empty = Child("empty", frames);
    const auto headless = Child("headless", frames);
    const auto window = Child("window", frames);
    if (empty.size() < 2 || headless.size() < 11 || window.size() < 11) {
        std::fprintf(stderr, "a measurement failed (no display or GL? run under xvfb-run)\n");
        return 1;
    }
    std::printf("race_meadow, %d frames of the running level, %.0f characters, %dx%d\n", frames, window[7], kWidth, kHeight);
    std::printf("  empty window     peak %6.1f MB                             %7.1f fps\n", empty[0], empty[1]);
    std::printf("  game headless    peak %6.1f MB (menu %5.1f, level %5.1f)   %7.1f fps  %6.2f ms CPU a frame\n", headless[0],
                headless[8], headless[9], headless[1], headless[3]);
    std::printf("  game windowed    peak %6.1f MB (menu %5.1f, level %5.1f)   %7.1f fps  %6.2f ms CPU a frame (%.2f on the game's"
                " thread), slowest %.1f ms; %.0f drawn in %.0f batches, %.0f shadow batches\n",
                window[0], window[8], window[9], window[1], window[3], window[10], window[2], window[4], window[5], window[6]);
    const double above = window[0] - empty[0];
    std::printf("  windowed above the empty window: %.1f MB (goal <= %.0f: %s); %.1f fps (goal %.0f: %s)\n", above,
                kGoalAboveEmptyMb, above <= kGoalAboveEmptyMb ? "met" : "missed", window[1], kGoalFps,
                window[1] >= kGoalFps ? "met" : "missed");
    return 0;
}
