#pragma once
// A trigger below the course: a character falling into it is reported (CharacterDropEvent), so the
// checkpoints put it back on the course.
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

class EventManager;

namespace Kerfuzz::Level::Checkpoint {

class DropTrigger final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(DropTrigger)

    void Inject(Engine::Container& c) override;
    void OnTriggerEnter(Engine::Collider& other) override;

private:
    EventManager* _eventManager = nullptr;
};

}  // namespace Kerfuzz::Level::Checkpoint
