#pragma once
// The composition root: engine set-up, the service container with the game's installers, scene
// injection, and the main scene. Used by the game binary and by the flow tests.
#include <memory>
#include <string>

#include "engine/di/Container.h"

namespace Kerfuzz::App {

class Composition {
public:
    struct Options {
        bool headless = true;
        std::string dataDir;    ///< preferences, logs, analytics
        std::string assetsDir;  ///< configs, scenes, prefabs, localization
        std::string generatedDir;  ///< build-time assets (sounds, atlases, baked animations)
        bool openPreferences = true;
    };

    explicit Composition(Options options);
    /// Disposes the services and clears every engine registry, so another composition can follow.
    ~Composition();
    Composition(const Composition&) = delete;
    Composition& operator=(const Composition&) = delete;

    Engine::Container& container() { return *container_; }
    template <class T>
    T& Get() {
        return container_->Resolve<T>();
    }
    /// Loads the main scene at once (the game starts in it).
    bool LoadMainScene();
    /// A window was asked for and opened.
    bool windowOpen() const { return windowOpen_; }

private:
    Options options_;
    bool windowOpen_ = false;
    std::unique_ptr<Engine::Container> container_;
};

/// Clears the engine's global state: scenes, objects, routines, callbacks, hooks, clock (tests, shutdown).
void ResetEngine();
/// Input, physics, tweens, render (null when headless) and audio (no device when headless).
/// False when a window was asked for and could not be opened.
bool InstallEngine(bool headless);
void ShutdownEngine();

}  // namespace Kerfuzz::App
