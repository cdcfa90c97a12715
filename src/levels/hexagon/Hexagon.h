#pragma once
// One tile of a hexagon floor. From the level's start, the first touch turns it white, dips it and
// switches it off deactivateTime seconds later, so floors are eaten away under the characters' feet.
// A bot entering the tile's trigger is sent on to a neighbouring tile that still stands. The
// neighbour lists are computed by the level generator from the floor's layout.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/routines/Routine.h"
#include "engine/ui/UIEvent.h"

class EventManager;
class HexTriggerHelper;

namespace Engine {
class MeshRenderer;
}
namespace Kerfuzz::Character {
class BotController;
}
namespace Kerfuzz::Level {
class HexBotPilot;
}

class Hexagon final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(Hexagon)

    /// A tile with more jump neighbours than this sits well inside its floor: bots jump to them.
    static constexpr int kJumpNeighboursToJump = 11;

    /// Raised when the tile vanishes.
    Engine::UI::UIEvent<> OnDeactivate;
    /// The visible mesh (whitened and dipped; never its shared material).
    Engine::MeshRenderer* mesh = nullptr;
    /// Probe points the generator lays out; the game never reads them.
    std::vector<glm::vec3> stepRaycastPoints, jumpRaycastPoints;
    /// The tile starts vanishing at the level's start, untouched.
    bool destroyOnStart = false;
    /// Seconds from the first touch to the tile's disappearance (and of its colour and dip).
    float deactivateTime = 1.0f;
    HexTriggerHelper* triggerHelper = nullptr;
    /// Neighbours a bot reaches with a step, and with a jump.
    std::vector<Hexagon*> _step_pathes, _jump_pathes;
    /// Set when the level steers its bots itself: the tile then sends no bot anywhere.
    Kerfuzz::Level::HexBotPilot* pilot = nullptr;

    /// Hands the tile the bus; it listens for the level's start and finish (once, however often called).
    void Init(EventManager* eventManager);
    /// The tile still stands (false from the first touch on).
    bool IsActive() const { return _isActive; }
    bool GameStarted() const { return _game_started; }
    /// Game time of the first touch, or a negative value while untouched.
    double TouchedAt() const { return _touchedAt; }

    void OnLevelStarted();
    void OnFinishLevel();
    /// Sends a bot on to the best-aligned standing neighbour (`draw` 1: a step neighbour first, 0: a
    /// jump neighbour); returns the chosen tile or null.
    Hexagon* Guide(Kerfuzz::Character::BotController& bot, int draw);

    void Awake() override;
    void OnDestroy() override;
    void OnCollisionEnter(const Engine::Collision& collision) override;
    /// Something stands on the tile (counted only once the level runs, like a collision).
    void Touch();
    void Read(Engine::ComponentReader& r) override;

private:
    void OnTriggerHelperEnter(Engine::Collider& other);
    void Subscribe();
    void Vanish();
    Engine::Routine Disappear(float time);
    Engine::Routine Whiten(float time);
    Engine::Routine Sink(float time);

    EventManager* _event_manager = nullptr;
    bool _isActive = true;
    bool _game_started = false;
    bool _subscribed = false;
    int _helperListener = 0;
    double _touchedAt = -1;
};
