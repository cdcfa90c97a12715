#include "levels/hexagon/HexLevelController.h"

#include <cmath>

#include "characters/BotController.h"
#include "characters/ICharacter.h"
#include "core/EventManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/di/Container.h"
#include "engine/dispatch/UpdateDispatcher.h"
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
    _pilot.Clear();
    for (Character::ICharacter* c : _placed) {
        if (IsPlayer(c)) {
            _pilot.SetPlayer(c, 1.0f);
        } else if (auto* bot = c->gameObject().GetComponent<Character::BotController>()) {
            // A stray step costs a tile: bots stop on the tile they head for and never hop.
            bot->holdDistance = BOT_HOLD_DISTANCE;
            _pilot.AddBot(bot, Engine::Random::Range(0.0f, 1.0f));
        }
    }
    // The tiles steer no bot themselves: the pilot does, every frame of the level.
    _startTouched = false;
    Engine::UpdateDispatcher::Add(Engine::UpdatePhase::Update, this, [this] {
        if (state() != State::Running) return;
        if (!_startTouched) {
            // A body resting since the countdown makes no new contact (it may even sleep): whoever
            // stands on a tile when the level starts touches it, so standing still keeps no tile up.
            _startTouched = true;
            for (Character::ICharacter* c : _placed)
                if (c->gameObject().activeInHierarchy())
                    if (Hexagon* tile = _pilot.TileUnder(c->gameObject().transform().position())) tile->Touch();
        }
        _pilot.Step(Engine::Time::timeAsDouble());
    });
    if (fallCollider) fallCollider->gameObject().SetActive(true);
}

void HexLevelController::OnDestroy() {
    Engine::UpdateDispatcher::RemoveAll(this);
    _pilot.Clear();
    SurvivalLevelController::OnDestroy();
}

Engine::Routine HexLevelController::BuildFloors() {
    for (Engine::GameObject* floor : hexPrefabs) {
        if (!floor) continue;
        Engine::GameObject* copy = Engine::Instantiate(*floor, floorParent);
        if (!copy) continue;
        copy->SetActive(true);
        for (Hexagon* tile : copy->GetComponentsInChildren<Hexagon>(true)) {
            tile->Init(_event_manager);
            tile->pilot = &_pilot;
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
    _pilot.SetTiles(_tiles);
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
    if (std::optional<glm::vec3> tile = _pilot.PlayerGoal()) return tile;
    const glm::vec3 at = _player->gameObject().transform().position();
    if (Hexagon* tile = SafeTile(at)) return tile->transform().position();
    return std::nullopt;
}

}  // namespace Kerfuzz::Level
