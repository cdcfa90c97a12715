#pragma once
// Decides what the loading scene shows: the level roulette while a level loads, the session result
// once the session is over.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

class EventManager;
namespace Kerfuzz::Level { class LevelManager; }

namespace Kerfuzz {

class LoadingController : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(LoadingController)

    Engine::GameObject* RouletteWindow = nullptr;
    Engine::GameObject* ResultWindow = nullptr;

    void Read(Engine::ComponentReader& r) override;
    void Inject(Engine::Container& c) override;
    void Start() override;

private:
    Level::LevelManager* _levelManager = nullptr;
    EventManager* _event_manager = nullptr;
};

}  // namespace Kerfuzz
