#pragma once
// The trigger volume on top of a hexagon tile: reports whoever enters it to its tile.
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/UIEvent.h"

class HexTriggerHelper final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(HexTriggerHelper)

    /// A collider entered the trigger.
    Engine::UI::UIEvent<Engine::Collider&> TriggerEnter;

    void OnTriggerEnter(Engine::Collider& other) override { TriggerEnter.Invoke(other); }
};
