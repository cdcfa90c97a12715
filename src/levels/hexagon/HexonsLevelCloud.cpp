/*
 * Keeps the list of bots inside a volume: AddBot enters them, and leaving the trigger strikes them
 * off.
 */
#include "levels/hexagon/HexonsLevelCloud.h"

#include <algorithm>

#include "characters/BotController.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "levels/hexagon/Hexagon.h"

KERFUZZ_COMPONENT(HexonsLevelCloud);

void HexonsLevelCloud::Read(Engine::ComponentReader& r) {
    r.RefList("hexagons", hexagons);
    r.Ref("surface", surface);
}

void HexonsLevelCloud::AddBot(Kerfuzz::Character::BotController* bot) {
    // Null and repeated bots are ignored, so each bot is listed once.
    if (bot && std::find(_bots.begin(), _bots.end(), bot) == _bots.end()) _bots.push_back(bot);
}

void HexonsLevelCloud::OnTriggerExit(Engine::Collider& other) {
    // Erasing a bot that was never added changes nothing.
    if (auto* bot = other.gameObject().GetComponent<Kerfuzz::Character::BotController>()) std::erase(_bots, bot);
}
