#pragma once
// A trigger that puts whatever enters it back at a spawn point; the football entering it is a goal,
// counted and announced to the team logic.
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/UIEvent.h"
#include "levels/LevelPoint.h"

namespace Engine::UI {
class Text;
}

class RespawnZone final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(RespawnZone)

    /// The football came in.
    Engine::UI::UIEvent<> OnGoal;
    Kerfuzz::Level::LevelPoint spawnPoint;
    /// Shows the goal count.
    Engine::UI::Text* text = nullptr;

    int Goals() const { return _goals; }

    void OnTriggerEnter(Engine::Collider& other) override;
    void Read(Engine::ComponentReader& r) override;

private:
    int _goals = 0;
};
