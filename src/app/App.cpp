/*
 * Takes a run of the game from its command line to its exit code. One-shot commands return early;
 * otherwise the data folder is locked, then logging, settings and preferences are set up, in that
 * order, before the game object is built on them and the main scene is loaded. Options such as a
 * bot count, a report or a level are applied next, and a loop runs frames until a signal, a frame
 * limit, the autopilot or the window ends it. The signal handler shares one flag with that loop
 * and does nothing else. Saving after a signal and the screenshot come after the last frame.
 */
#include "app/App.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "app/Autopilot.h"
#include "app/SessionReport.h"
#include "characters/CharacterBot.h"
#include "characters/CharactersManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "app/CommandLine.h"
#include "app/Composition.h"
#include "app/DataDir.h"
#include "app/ConfigCommand.h"
#include "app/PrefsCommand.h"
#include "core/DeploymentSettings.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/LevelConfig.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/io/PreferencesStore.h"
#include "engine/render/Render.h"
#include "engine/render/Renderer.h"
#include "progression/SaveManager.h"

namespace Kerfuzz::App {

// --bots N: a scene that brings bots (the characters scene, the sandbox) brings exactly N of them,
// copies of its last bot making up a shortfall; the registry lets N in.
void SizeTheField(Engine::Scene& scene, int wanted) {
    std::vector<Character::CharacterBot*> bots;
    for (Engine::GameObject* root : scene.GetRootGameObjects())
        for (auto* b : root->GetComponentsInChildren<Character::CharacterBot>(true)) bots.push_back(b);
    // With no bot there is nothing to copy, and a scene that already has enough is left alone
    // here.
    if (bots.empty() || static_cast<int>(bots.size()) >= wanted) return;
    const Engine::GameObject& original = bots.back()->gameObject();
    Engine::Transform* parent = original.transform().parent();
    const glm::vec3 at = original.transform().position();
    for (int i = static_cast<int>(bots.size()); i < wanted; ++i) {
        Engine::GameObject* copy = Engine::Instantiate(original, parent);
        if (!copy) return;
        // The list of bots does not grow while copies are made, so k counts them from 1, and
        // offset (0, 0), where the original stands, is not used by the first row. Copies stand 1.5
        // apart in rows along x: with 3 bots and 15 wanted, k runs from 1 to 12; k = 1 lands at
        // (+1.5, 0), k = 10 at (0, +1.5) and k = 12 at (+3, +1.5) in x and z.
        const int k = i - static_cast<int>(bots.size()) + 1;
        copy->transform().SetPosition(at + glm::vec3(1.5f * static_cast<float>(k % 10), 0.0f, 1.5f * static_cast<float>(k / 10)));
    }
    Engine::Log::Info("--bots: {0} more bots in {1}", wanted - static_cast<int>(bots.size()), scene.name());
}

namespace {

std::string GeneratedDir() {
    // A variable that is set but empty counts as unset, so the path built into the program is
    // used. AssetsDir follows the same rule.
    if (const char* env = std::getenv("KERFUZZ_GENERATED_DIR"); env && *env) return env;
    return KERFUZZ_GENERATED_DIR;
}

std::string AssetsDir() {
    if (const char* env = std::getenv("KERFUZZ_ASSETS_DIR"); env && *env) return env;
    return KERFUZZ_ASSETS_DIR;
}

// Exit code 2 with the usage text marks a command line that can't be used; Fatal returns 1 without
// it, for a run that can't go on.
int BadArguments(const std::string& error) {
    std::fprintf(stderr, "kerfuzz: %s\n\n%s", error.c_str(), CommandLine::Usage());
    return 2;
}

int Fatal(const std::string& error) {
    std::fprintf(stderr, "kerfuzz: %s\n", error.c_str());
    return 1;
}

// Set by SIGTERM or SIGINT; the frame loop ends at the next frame and the game saves and quits.
volatile sig_atomic_t g_stopSignal = 0;

// Only stores the number: a handler may interrupt the program anywhere, even inside an allocation
// or a log call, so the real work waits for the loop in Main.
void OnStopSignal(int signal) { g_stopSignal = signal; }

void InstallSignalHandlers() {
    struct sigaction action{};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // A second signal while the game winds down ends it the default way.
    action.sa_flags = SA_RESETHAND;
    // The reset is per signal: after a first SIGTERM, a first SIGINT still reaches the handler.
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // Past the file-size limit a write must fail (and the save be retried), not kill the game.
    signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

// Returns 0 also after a stop by signal. Locals are destroyed in reverse order, which matters
// here: the report and the autopilot, built from the game's container, go before the game, and the
// data folder's lock goes after it.
int Main(int argc, char** argv) {
    CommandLine cl;
    std::string error;
    if (!CommandLine::Parse(argc, argv, cl, error)) return BadArguments(error);
    if (cl.help) {
        std::fputs(CommandLine::Usage(), stdout);
        return 0;
    }
    const std::string dataDir = cl.dataDir.empty() ? Engine::Paths::DefaultDataDir() : cl.dataDir;
    if (!cl.prefs.empty()) return RunPrefsCommand(cl.prefs, dataDir, cl.dataDir.empty());
    if (cl.config) return RunConfigCommand(cl.settings, AssetsDir());

    // Without a usable data folder nothing the player earns could be kept: don't start.
    std::string dataError;
    if (!PrepareDataDir(dataDir, cl.dataDir.empty(), dataError)) return Fatal(dataError);
    // Taken before the log file and the preferences are opened, so a run that is refused the
    // folder has not touched them.
    DataDirLock dataLock;
    if (!dataLock.TryLock(dataDir, dataError)) return Fatal(dataError);
    // A signal during loading only sets the flag; the loop sees it before its first frame and goes
    // straight to the save.
    InstallSignalHandlers();

    Engine::LogLevel level = Engine::LogLevel::Info;
    Engine::Log::ParseLevel(cl.logLevel, level);
    Engine::Log::SetLevel(level);
    // The console comes first so that the warning about a log file that won't open has somewhere
    // to go.
    Engine::Log::AddSink(std::make_shared<Engine::ConsoleSink>());
    auto fileSink = std::make_shared<Engine::FileSink>(dataDir + "/kerfuzz.log");
    if (fileSink->IsOpen()) Engine::Log::AddSink(fileSink);
    else Engine::Log::Warning("Can't write the log file in '{0}'", dataDir);

    // Must precede building the game and loading scenes, so that random draws made there already
    // follow the seed.
    if (cl.seed) Engine::Random::InitState(*cl.seed);

    const std::string assets = AssetsDir();
    DeploymentSettings::Load(assets + "/configs/Deployment.json");
    // Applied after the file is loaded, so the command line has the last word.
    for (const auto& [name, value] : cl.settings)
        if (!DeploymentSettings::Set(name, value)) return BadArguments("--set " + name + ": refused (see the log)");

    bool headless = cl.headless;
    if (!headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        Engine::Log::Info("No display found: running headless");
        headless = true;
    }

    const std::string prefsPath = dataDir + "/prefs.db";
    if (!Engine::PreferencesStore::Open(prefsPath))
        return Fatal("the preferences at '" + prefsPath + "' can't be used (" +
                     Engine::PreferencesStore::Instance().OpenError() + ")");

    Composition::Options options;
    // The store was opened just above, where a failure can still end the run with its reason.
    options.openPreferences = false;
    options.headless = headless;
    options.dataDir = dataDir;
    options.assetsDir = assets;
    options.generatedDir = GeneratedDir();
    Composition game(options);
    if (!headless && !game.windowOpen()) {
        std::fprintf(stderr, "kerfuzz: no window could be opened (see the log); try --headless\n");
        return 1;
    }
    if (!game.LoadMainScene()) {
        std::fprintf(stderr, "kerfuzz: the main scene can't be loaded from %s\n", assets.c_str());
        return 1;
    }

    auto& gameManager = game.Get<Game::GameManager>();
    if (cl.bots) {
        game.Get<Character::CharactersManager>().SetBotLimit(*cl.bots);
        const int wanted = *cl.bots;
        // Registered before the level is started below, so its scene gets its bots. The count is
        // captured by value because the callback outlives this block.
        Engine::SceneManager::AddSceneLoaded([wanted](Engine::Scene& scene) { SizeTheField(scene, wanted); });
    }
    std::unique_ptr<SessionReport> report;
    if (!cl.report.empty()) {
        report = std::make_unique<SessionReport>(game.container(), cl.report, cl.seed);
        if (!report->IsOpen()) {
            std::fprintf(stderr, "kerfuzz: the report %s can't be written\n", cl.report.c_str());
            return 1;
        }
    }
    if (!cl.level.empty()) {
        // A known level id wins over a scene file of the same name. A scene name with a slash or
        // two dots is turned down, which keeps the lookup inside the scenes folder, and a file
        // system error counts as not found instead of throwing.
        if (game.Get<Level::LevelConfig>().GetCommonInfo(cl.level)) {
            gameManager.SetGameMode(Game::GameMode::SoloMap);
            gameManager.StartLevel(cl.level);
        } else if (std::error_code ec; cl.level.find('/') == std::string::npos &&
                   cl.level.find("..") == std::string::npos &&
                   std::filesystem::exists(assets + "/scenes/" + cl.level + ".json", ec)) {
            // A stand-alone scene (the sandbox): it replaces the menu.
            Engine::Scene* scene = Engine::SceneManager::LoadScene(cl.level);
            if (!scene) return 1;
            // The new scene becomes active before the main scene is unloaded, so the active scene
            // is not the one being removed.
            Engine::SceneManager::SetActiveScene(scene);
            Engine::SceneManager::UnloadSceneAsync(Game::GameManager::MAIN_SCENE);
        } else {
            Engine::Log::Error("There is no level or scene '{0}'", cl.level);
            return BadArguments("--level " + cl.level + ": no such level");
        }
    }

    std::unique_ptr<Autopilot> autopilot;
    if (cl.autoplay) {
        Autopilot::Policy policy;
        policy.skill = cl.autoplaySkill;
        autopilot = std::make_unique<Autopilot>(game.container(), policy, cl.sessions);
    }

    // Headless frames advance a fixed 1/60 s; windowed frames last as long as they really took
    // (the render hook paces them to the target rate).
    const float fixedDt = 1.0f / 60.0f;
    auto next = std::chrono::steady_clock::now();
    auto last = next;
    Engine::Window* window = Engine::Render::MainWindow();
    for (long frame = 0;; ++frame) {
        if (g_stopSignal) break;
        // Frames count from 0: a limit of 3 runs frames 0, 1 and 2, and a limit of 1 ends the loop
        // before the window request at frame 1.
        if (cl.frames && frame >= *cl.frames) break;
        // Asked once the menu has run a frame, so every control that follows window changes hears it.
        if (UI::MainSceneWindows type; frame == 1 && !cl.window.empty() && UI::TryParse(cl.window, type))
            game.Get<EventManager>().Send(UI::ChangeWindow{.Type = type});
        if (autopilot && autopilot->Done()) break;
        if (window && window->closeRequested()) break;
        float dt = fixedDt;
        if (window) {
            const auto now = std::chrono::steady_clock::now();
            // The first frame has no earlier one to measure from. The 0.1 s cap makes a stall slow
            // the game down instead of taking one huge step: after a 2 s hitch the game advances
            // 0.1 s.
            dt = frame == 0 ? fixedDt : std::min(0.1f, std::chrono::duration<float>(now - last).count());
            last = now;
        }
        Engine::Loop::RunFrame(dt);
        // Both ticks follow the frame, so they see its results, and the report also sees what the
        // autopilot just did.
        if (autopilot) autopilot->Tick();
        if (report) report->Tick();
        if (!window && cl.realtime) {
            // The deadline moves on from the previous deadline, not from the current time, so
            // sleeping too long does not add up. After a 50 ms frame the deadlines at 16.7, 33.3
            // and 50 ms have passed, and short frames run without a wait until the schedule is
            // caught up.
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    }
    if (g_stopSignal) {
        Engine::Log::Info("Stopping on signal {0}: saving and quitting", static_cast<int>(g_stopSignal));
        game.Get<Save::SaveManager>().ForceSave();
    }
    // Comes after the save, so a screenshot that fails and returns 1 can't cost the player
    // progress.
    if (!cl.screenshot.empty()) {
        if (!Engine::Renderer::Get().SaveScreenshot(cl.screenshot)) {
            std::fprintf(stderr, "kerfuzz: the screenshot could not be written to %s\n", cl.screenshot.c_str());
            return 1;
        }
        Engine::Log::Info("Screenshot written to {0}", cl.screenshot);
    }
    if (autopilot) Engine::Log::Info("Autopilot played {0} session(s)", autopilot->SessionsCompleted());
    Engine::Log::Info("Bye");
    return 0;
}

}  // namespace Kerfuzz::App
