#pragma once
// A volume over a hexagon level that keeps the bots inside it; a bot that leaves it is forgotten.
// Retargeting is left to the tiles themselves (each sends the bots that enter it on).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

class Hexagon;
namespace Engine {
class NavMeshSurface;
}
namespace Kerfuzz::Character {
class BotController;
}

class HexonsLevelCloud final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(HexonsLevelCloud)

    std::vector<Hexagon*> hexagons;
    Engine::NavMeshSurface* surface = nullptr;

    const std::vector<Kerfuzz::Character::BotController*>& Bots() const { return _bots; }
    /// Counts a bot as inside (a bot only leaves the list by leaving the volume).
    void AddBot(Kerfuzz::Character::BotController* bot);

    void OnTriggerExit(Engine::Collider& other) override;
    void Read(Engine::ComponentReader& r) override;

private:
    std::vector<Kerfuzz::Character::BotController*> _bots;
};
