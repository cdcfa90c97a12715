/*
 * Builds the running program around the engine and takes it down again. The constructor sets
 * paths, installs the engine subsystems, fills and builds the service container, then connects the
 * two through a translator, a component injector and a tick hook. The destructor undoes this with
 * the container object freed last, because the injector and the hook hold a raw pointer to it. The
 * order of steps matters in both directions.
 */
#include "app/Composition.h"

#include <filesystem>

#include "core/DeploymentSettings.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameEventsInstaller.h"
#include "core/GameManager.h"
#include "core/GameSettingsInstaller.h"
#include "core/ProjectInstaller.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Paths.h"
#include "engine/core/PhysicsSettings.h"
#include "engine/core/Runtime.h"
#include "engine/localization/LocalizationManager.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/io/AssetDatabase.h"
#include "engine/io/PreferencesStore.h"
#include "engine/platform/AnalyticsSink.h"
#include "engine/platform/UrlOpener.h"
#include "engine/routines/Routines.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UI.h"
#include "monetisation/InAppManager.h"
#include "ui/LocalizationWrapper.h"
#include "ui/StoreConfirmDialog.h"

namespace Kerfuzz::App {

// Puts back state that outlives a single Composition, so that another one in the same process, as
// in tests, starts from default gravity and fresh input and localization.
void ResetEngine() {
    Engine::ResetRuntime();
    Engine::Input::Reset();
    Engine::LocalizationManager::Reset();
    Engine::PhysicsSettings::SetGravity({0.0f, -9.81f, 0.0f});
}

// Returns whether rendering installed successfully. If the window can't be opened, navigation and
// UI get the same arguments as in a headless run, but audio still follows the headless flag alone.
bool InstallEngine(bool headless) {
    // Frame-loop phases in their documented order: input, physics steps, tweens, render.
    Engine::Input::Install();
    Engine::Physics::Install();
    Engine::Tweens::Install();
    const bool windowOk = Engine::Render::Install(headless);
    Engine::Navigation::Install(!headless && windowOk);
    Engine::UI::Install(headless || !windowOk);
    Engine::Audio::SetClipsRoot(Engine::Paths::GeneratedDir() + "/sounds");
    Engine::Audio::DeviceSettings audio;
    audio.openDevice = !headless;
    Engine::Audio::Install(audio);
    return windowOk;
}

// UI, installed last, is taken down first, while rendering and physics still exist.
void ShutdownEngine() {
    Engine::UI::Shutdown();
    Engine::Navigation::Shutdown();
    Engine::Audio::Shutdown();
    Engine::Render::Shutdown();
    Engine::Physics::Shutdown();
}

// The body reads options_ throughout, since the parameter has been moved from.
Composition::Composition(Options options) : options_(std::move(options)) {
    Engine::Paths::SetAssetsDir(options_.assetsDir);
    Engine::Paths::SetDataDir(options_.dataDir);
    Engine::AssetDatabase::SetRoot(options_.assetsDir);
    Engine::SceneManager::SetAssetsRoot(options_.assetsDir);
    // Has to come before InstallEngine, which builds the sound folder's path from the generated
    // directory.
    if (!options_.generatedDir.empty()) Engine::Paths::SetGeneratedDir(options_.generatedDir);
    // A headless run never counts as having a window, whatever the install reported.
    windowOpen_ = InstallEngine(options_.headless) && !options_.headless;
    // Store and web pages open in the system's browser only when someone sits at a window.
    Engine::Platform::UrlOpener::SetLaunchEnabled(windowOpen_);
    std::error_code ec;
    // The error_code overload reports failure without throwing, and start-up carries on either
    // way.
    std::filesystem::create_directories(options_.dataDir, ec);
    // Opened before the container is built, so the store is there for services that read
    // preferences while being created.
    if (options_.openPreferences) Engine::PreferencesStore::Open(options_.dataDir + "/prefs.db");

    container_ = std::make_unique<Engine::Container>();
    // Made current before the installers run, so code they reach can already find it.
    Engine::Container::SetCurrent(container_.get());
    GameSettingsInstaller settings;
    container_->Install(settings);
    ProjectInstaller project;
    container_->Install(project);
    container_->Build();
    // In the window, the sandbox store asks the player to confirm each purchase.
    if (windowOpen_) UI::InstallStoreConfirmDialog(container_->Resolve<IAP::InAppManager>());
    GameEventsInstaller::InstallBindings(container_->Resolve<EventManager>());

    // Texts on screen translate through the localization facade and redraw when it changes.
    Engine::UI::SetTranslator([](const std::string& term) { return Localization::LocalizationWrapper::GetLoc(term); });
    // The this pointer serves as the subscription's key; the destructor passes it again to remove
    // the handler.
    container_->Resolve<EventManager>().Subscribe<Event::LocalizationUpdateEvent>(
        this, [] { Engine::UI::NotifyTranslationsChanged(); });

    Engine::Container* c = container_.get();
    // The container pointer is copied into both lambdas, so they don't depend on this object's
    // address, only on the container staying alive.
    Engine::SceneManager::SetInjector([c](Engine::Component& component) { component.Inject(*c); });
    Engine::Loop::hooks().tick.push_back([c] { c->Tick(); });
}

// The event manager is resolved first, while the container still works. Analytics are flushed
// after Dispose, so that anything services record while closing is included.
Composition::~Composition() {
    container_->Resolve<EventManager>().Unsubscribe<Event::LocalizationUpdateEvent>(this);
    Engine::UI::SetTranslator({});
    container_->Dispose();
    Engine::Platform::AnalyticsSink::Flush();
    // Scene objects go before the services they point at.
    ResetEngine();
    ShutdownEngine();
    // The injector is dropped before the container is freed, otherwise a component created later
    // would be injected from a dangling pointer.
    Engine::SceneManager::SetInjector({});
    Engine::Container::SetCurrent(nullptr);
    container_.reset();
}

// Relies on the constructor having set the injector, so the scene's components receive their
// services. Returns false when the scene can't be loaded.
bool Composition::LoadMainScene() {
    return Engine::SceneManager::LoadScene(Game::GameManager::MAIN_SCENE) != nullptr;
}

}  // namespace Kerfuzz::App
