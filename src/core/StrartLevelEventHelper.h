#pragma once
// Test helper: lets a level scene run on its own, without the game flow, by starting it at once.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

class EventManager;

namespace Kerfuzz::Level {

class StrartLevelEventHelper : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(StrartLevelEventHelper)
    void Inject(Engine::Container& c) override;
    void Start() override;

private:
    EventManager* _eventManager = nullptr;
};

}  // namespace Kerfuzz::Level
