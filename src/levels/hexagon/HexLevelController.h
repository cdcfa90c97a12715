#pragma once
// A hexagon level: floors of tiles stacked one above the other, built from templates one per second
// once the level loads, then the bots' navigation mesh rebuilt and the level reported ready. Tiles
// vanish under whoever touches them after the start; a character that falls through every floor
// lands in the fall collider and is out (see SurvivalLevelController for who wins).
#include <optional>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/routines/Routine.h"
#include "levels/SurvivalLevelController.h"
#include "levels/hexagon/HexBotPilot.h"

class EventManager;
class Hexagon;
namespace Engine {
class GameObject;
class NavMeshSurface;
class Transform;
}  // namespace Engine

namespace Kerfuzz::Level {

class HexLevelController final : public SurvivalLevelController {
public:
    KERFUZZ_COMPONENT_TYPE(HexLevelController)

    /// Seconds of game time between two floors.
    static constexpr float FLOOR_PAUSE = 1.0f;

    /// Floor templates (inactive objects of the scene), top floor first.
    std::vector<Engine::GameObject*> hexPrefabs;
    /// Where the built floors go (the navigation surface collects under it); the scene's root when none.
    Engine::Transform* floorParent = nullptr;
    /// Rebuilt once every floor exists.
    Engine::NavMeshSurface* navMeshBuilder = nullptr;

    /// Bots stop this close to the tile they head for (see BotController::holdDistance).
    static constexpr float BOT_HOLD_DISTANCE = 0.3f;
    /// Where a player starts to slow down for the tile it heads for, units.
    static constexpr float BOT_BRAKE_DISTANCE = 1.2f;

    void Inject(Engine::Container& c) override;
    void Read(Engine::ComponentReader& r) override;
    void Init() override;
    void OnDestroy() override;

    /// A standing tile for the player to head for: on the player's floor, near, with standing neighbours.
    std::optional<glm::vec3> Goal() const override;
    /// The player stands on the tile it heads for, as the bots do.
    float GoalBrakeDistance() const override { return BOT_BRAKE_DISTANCE; }
    /// The best tile to stand on next seen from `from` (null when no tile stands on that floor).
    Hexagon* SafeTile(const glm::vec3& from) const;

    /// Every tile built so far.
    const std::vector<Hexagon*>& Tiles() const { return _tiles; }
    int FloorsBuilt() const { return _floorsBuilt; }
    /// Milliseconds the navigation mesh rebuild took (collecting included).
    double NavBuildMilliseconds() const { return _navBuildMs; }
    /// How the bots play (and where the player should stand).
    const HexBotPilot& Pilot() const { return _pilot; }

private:
    Engine::Routine BuildFloors();

    EventManager* _event_manager = nullptr;
    std::vector<Hexagon*> _tiles;
    HexBotPilot _pilot;
    bool _startTouched = false;
    int _floorsBuilt = 0;
    double _navBuildMs = 0;
};

}  // namespace Kerfuzz::Level
