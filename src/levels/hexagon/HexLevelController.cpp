#include "levels/hexagon/HexLevelController.h"

#include <cmath>

#include "characters/BotController.h"
#include "characters/ICharacter.h"
#include "core/EventManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/di/Container.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/routines/Routines.h"
#include "levels/FallCollider.h"
#include "levels/hexagon/Hexagon.h"

namespace Kerfuzz::Level {

KERFUZZ_COMPONENT(HexLevelController);

using Engine::Log;

void HexLevelController::Inject(Engine::Container& c) {
    SurvivalLevelController::Inject(c);
    _event_manager = &c.Resolve<EventManager>();
}

void HexLevelController::Read(Engine::ComponentReader& r) {
    SurvivalLevelController::Read(r);
    r.RefList("hexPrefabs", hexPrefabs);
    r.Ref("floorParent", floorParent);
    r.Ref("navMeshBuilder", navMeshBuilder);
}

void HexLevelController::Init() {
    // The first floor is laid at once (the routine runs to its first pause), so the characters placed
    // below stand on it; the others follow one per second.
    Engine::Routines::Start(this, BuildFloors(), "HexFloors");
    SetUpCharacters();
    // Bots start by crossing the floor; from then on each tile they enter sends them on.
    for (Character::ICharacter* c : _placed)
        if (!IsPlayer(c) && !startPositions.empty())
            if (auto* bot = c->gameObject().GetComponent<Character::BotController>())
                bot->SetDestination(startPositions[static_cast<size_t>(
                                                       Engine::Random::Range(0, static_cast<int>(startPositions.size())))]
                                        .Position());
    if (fallCollider) fallCollider->gameObject().SetActive(true);
}

Engine::Routine HexLevelController::BuildFloors() {
    for (Engine::GameObject* floor : hexPrefabs) {
        if (!floor) continue;
        Engine::GameObject* copy = Engine::Instantiate(*floor, floorParent);
        if (!copy) continue;
        copy->SetActive(true);
        for (Hexagon* tile : copy->GetComponentsInChildren<Hexagon>(true)) {
            tile->Init(_event_manager);
            _tiles.push_back(tile);
        }
        ++_floorsBuilt;
        co_await Engine::WaitForSeconds{FLOOR_PAUSE};
    }
    if (navMeshBuilder) {
        if (!navMeshBuilder->BuildNavMesh()) Log::Error("{0}: the floors gave no navigation mesh!!!", gameObject().Path());
        _navBuildMs = navMeshBuilder->lastBuildMilliseconds();
    } else {
        Log::Error("{0}: the level has no navMeshBuilder!!!", gameObject().Path());
    }
    SetUpComplete();
}

Hexagon* HexLevelController::SafeTile(const glm::vec3& from) const {
    // The floor under `from`: tiles whose tops lie within reach below the feet.
    Hexagon* best = nullptr;
    float bestScore = 0.0f;
    for (Hexagon* h : _tiles) {
        if (!h->IsActive() || !h->gameObject().activeInHierarchy()) continue;
        const glm::vec3 p = h->transform().position();
        const float dy = from.y - p.y;
        if (dy < -0.5f || dy > 2.5f) continue;
        const float d = glm::length(glm::vec2(p.x - from.x, p.z - from.z));
        if (d > 8.0f) continue;
        int standing = 0;
        for (Hexagon* n : h->_step_pathes) standing += n && n->IsActive() ? 1 : 0;
        // Not the tile underfoot (it is going), not far; many standing neighbours to move on to.
        const float score = static_cast<float>(standing) - 0.6f * std::abs(d - 2.2f);
        if (!best || score > bestScore) {
            best = h;
            bestScore = score;
        }
    }
    return best;
}

std::optional<glm::vec3> HexLevelController::Goal() const {
    if (!_player || !_player->gameObject().activeInHierarchy()) return std::nullopt;
    const glm::vec3 at = _player->gameObject().transform().position();
    if (Hexagon* tile = SafeTile(at)) return tile->transform().position();
    return std::nullopt;
}

}  // namespace Kerfuzz::Level
