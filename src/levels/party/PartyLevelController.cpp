/*
 * Runs an arena where obstacles travel a path and characters keep out of their way. The start
 * event launches a routine that draws a random kind, takes an obstacle from the pool, sends it off
 * and pauses, and also an update that adds up the level time and lets the bots look for danger.
 * The level time feeds the curve behind the pause. Obstacles come back through ReturnToPool but
 * stay in _all, from which the danger boxes are built anew for each query. Dodge uses those boxes
 * for the bots, Goal for the player.
 */
#include "levels/party/PartyLevelController.h"

#include <algorithm>
#include <cmath>

#include "characters/BotController.h"
#include "characters/ICharacter.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/render/MeshRenderer.h"
#include "engine/routines/Routines.h"
#include "levels/FallCollider.h"
#include "levels/party/PartyObstacle.h"

namespace Kerfuzz::Level {

KERFUZZ_COMPONENT(PartyLevelController);

using Engine::Log;

namespace {
/// Room kept round an obstacle, and how far ahead of it counts as its way (seconds of its travel).
constexpr float kDangerMargin = 1.3f;
constexpr float kLookAhead = 1.6f;
/// A bot notices what comes at it on this share of its looks.
constexpr float kAlertness = 0.8f;

// A rectangle on the ground, edges included; its y holds the world's z.
struct Box {
    glm::vec2 min, max;
    bool Holds(const glm::vec2& p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

std::vector<Box> DangerBoxes(const std::vector<PartyObstacle*>& obstacles) {
    std::vector<Box> boxes;
    for (const PartyObstacle* o : obstacles) {
        // Obstacles waiting in the pool are in the list too, and drop out here.
        if (!o->Travelling() || !o->gameObject().activeInHierarchy()) continue;
        const glm::vec3 ahead = o->Velocity() * kLookAhead;
        for (const Engine::MeshRenderer* r : o->gameObject().GetComponentsInChildren<Engine::MeshRenderer>()) {
            const Engine::Bounds b = r->bounds();
            // Widened on all sides, then stretched along the travel. At speed 2 along x, ahead.x
            // is 3.2: a renderer spanning x from 0 to 1 gives -1.3 to 2.3, and the sweep takes the
            // upper edge to 5.5.
            Box box{glm::vec2(b.min.x, b.min.z) - kDangerMargin, glm::vec2(b.max.x, b.max.z) + kDangerMargin};
            // Swept over where it will be shortly.
            box.min = glm::min(box.min, box.min + glm::vec2(ahead.x, ahead.z));
            box.max = glm::max(box.max, box.max + glm::vec2(ahead.x, ahead.z));
            boxes.push_back(box);
        }
    }
    return boxes;
}

// Height plays no part, so a character in mid-jump over an obstacle still counts as in its way.
bool Inside(const std::vector<Box>& boxes, const glm::vec3& at) {
    const glm::vec2 p(at.x, at.z);
    return std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) { return b.Holds(p); });
}
}  // namespace

void PartyLevelController::Read(Engine::ComponentReader& r) {
    SurvivalLevelController::Read(r);
    r.RefList("wayPoints", wayPoints);
    r.RefList("obstaclePrefabs", obstaclePrefabs);
    r.Ref("obstacleParrent", obstacleParrent);
    // A level without the field keeps the curve as it was; one that cannot be parsed is reported
    // as a field error.
    if (r.Has("spawnTimeDifficly")) {
        std::string error;
        if (!spawnTimeDifficly.FromJson(r.fields()["spawnTimeDifficly"], error)) r.FieldError("spawnTimeDifficly", error);
    }
}

void PartyLevelController::Start() {
    SurvivalLevelController::Start();
    // The flag allows one subscription however often Start runs, and tells OnDestroy whether there
    // is one to take back.
    if (_eventManager && !_startSubscribed) {
        _eventManager->Subscribe<Event::StartLevel>(this, &PartyLevelController::OnLevelStarted);
        _startSubscribed = true;
    }
}

void PartyLevelController::OnDestroy() {
    if (_eventManager && _startSubscribed) _eventManager->Unsubscribe<Event::StartLevel>(this, &PartyLevelController::OnLevelStarted);
    _startSubscribed = false;
    // The update registered in OnLevelStarted captures this, so it has to go before the object
    // does.
    Engine::UpdateDispatcher::RemoveAll(this);
    SurvivalLevelController::OnDestroy();
}

void PartyLevelController::Init() {
    SetUpCharacters();
    // Gives each bot a random start position as its first destination. The check for an empty list
    // also keeps the index draw from running on nothing.
    for (Character::ICharacter* c : _placed)
        if (!IsPlayer(c) && !startPositions.empty())
            if (auto* bot = c->gameObject().GetComponent<Character::BotController>())
                bot->SetDestination(
                    startPositions[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(startPositions.size())))]
                        .Position());
    if (fallCollider) fallCollider->gameObject().SetActive(true);
    SetUpComplete();
}

void PartyLevelController::OnLevelStarted() {
    Engine::Routines::Start(this, SpawnObstacles(), "PartyObstacles");
    Engine::UpdateDispatcher::Add(Engine::UpdatePhase::Update, this, [this] {
        const float dt = Engine::Time::deltaTime();
        // Counts in every state of the level, as the spawning does; only Dodge is tied to the
        // running state.
        _level_time += dt;
        _dodgeClock += dt;
        if (_dodgeClock >= DODGE_PERIOD) {
            // The excess over the period is dropped, so looks fall on whole frames: with frames of
            // 0.1 s they come every 0.3 s, not every 0.25 s.
            _dodgeClock = 0.0f;
            if (state() == State::Running) Dodge();
        }
    });
}

float PartyLevelController::SpawnPause(float levelTime) const {
    const float pause = spawnTimeDifficly.Evaluate(levelTime) / 10.0f;
    // A curve value of 30 gives 3 s; a value of 1 gives 0.1 s and is raised to 0.25 s. The finite
    // check matters because an infinite pause would end the spawning for good.
    return std::isfinite(pause) && pause > MIN_SPAWN_PAUSE ? pause : MIN_SPAWN_PAUSE;
}

Engine::Routine PartyLevelController::SpawnObstacles() {
    if (obstaclePrefabs.empty() || wayPoints.empty()) {
        Log::Error("{0}: the arena has no obstacles or no path!!!", gameObject().Path());
        co_return;
    }
    // Goes on after the level's end, until the scene goes.
    while (true) {
        const int kind = Engine::Random::Range(0, static_cast<int>(obstaclePrefabs.size()));
        if (PartyObstacle* obstacle = GetFromPool(kind)) {
            // The obstacle keeps a pointer to wayPoints, so the list must stay in place while
            // obstacles travel.
            obstacle->Init(kind, wayPoints, this);
            _spawnTimes.push_back(Engine::Time::timeAsDouble());
        }
        // Stands outside the condition on purpose: a kind that yields no obstacle still costs a
        // pause, otherwise the loop could spin without ever giving the frame back.
        co_await Engine::WaitForSeconds{SpawnPause(_level_time)};
    }
}

PartyObstacle* PartyLevelController::GetFromPool(int type) {
    if (type < 0 || type >= static_cast<int>(obstaclePrefabs.size()) || !obstaclePrefabs[static_cast<size_t>(type)]) {
        Log::Error("{0}: no obstacle template of kind {1}!!!", gameObject().Path(), type);
        return nullptr;
    }
    auto& pool = _obstacles_pool[type];
    if (!pool.empty()) {
        // Returned obstacles join at the back, so the one idle longest goes out first.
        PartyObstacle* obstacle = pool.front();
        pool.erase(pool.begin());
        obstacle->gameObject().SetActive(true);
        return obstacle;
    }
    Engine::GameObject* copy = Engine::Instantiate(*obstaclePrefabs[static_cast<size_t>(type)], obstacleParrent);
    if (!copy) return nullptr;
    copy->SetActive(true);
    auto* obstacle = copy->GetComponent<PartyObstacle>();
    if (!obstacle) {
        Log::Error("{0}: the obstacle template of kind {1} has no PartyObstacle!!!", gameObject().Path(), type);
        Engine::Destroy(*copy);
        return nullptr;
    }
    // Counts new copies only; an obstacle reused from the pool leaves the number as it is. A copy
    // without the component is destroyed before this point and never enters _all.
    ++_copies[type];
    _all.push_back(obstacle);
    return obstacle;
}

void PartyLevelController::ReturnToPool(PartyObstacle* obstacle, int type) {
    if (!obstacle) return;
    obstacle->gameObject().SetActive(false);
    auto& pool = _obstacles_pool[type];
    // Guards against a double return, which would let two spawns share one obstacle.
    if (std::find(pool.begin(), pool.end(), obstacle) == pool.end()) pool.push_back(obstacle);
}

int PartyLevelController::CopiesOf(int type) const {
    // A lookup with find, since operator[] would insert an entry and cannot be used in a const
    // method.
    auto it = _copies.find(type);
    return it == _copies.end() ? 0 : it->second;
}

int PartyLevelController::PooledOf(int type) const {
    auto it = _obstacles_pool.find(type);
    return it == _obstacles_pool.end() ? 0 : static_cast<int>(it->second.size());
}

bool PartyLevelController::InDanger(const glm::vec3& at) const { return Inside(DangerBoxes(_all), at); }

glm::vec3 PartyLevelController::SafeSpot(const glm::vec3& from) const {
    const std::vector<Box> boxes = DangerBoxes(_all);
    const glm::vec3* best = nullptr;
    float bestDistance = 0.0f;
    // All positions are gathered before the scan because best points into this vector, and growing
    // it later could leave that pointer dangling.
    std::vector<glm::vec3> spots;
    spots.reserve(startPositions.size());
    for (const LevelPoint& p : startPositions) spots.push_back(p.Position());
    for (const glm::vec3& p : spots) {
        if (Inside(boxes, p)) continue;
        const float d = glm::length(glm::vec2(p.x - from.x, p.z - from.z));
        if (!best || d < bestDistance) {
            best = &p;
            bestDistance = d;
        }
    }
    // With no start positions, or with every one of them in danger, the answer is the place asked
    // from, which means staying put.
    return best ? *best : from;
}

void PartyLevelController::Dodge() {
    const std::vector<Box> boxes = DangerBoxes(_all);
    if (boxes.empty()) return;
    for (Character::ICharacter* c : _placed) {
        if (IsPlayer(c) || !c->gameObject().activeInHierarchy()) continue;
        auto* bot = c->gameObject().GetComponent<Character::BotController>();
        if (!bot) continue;
        const glm::vec3 at = c->gameObject().transform().position();
        // The destination is tested as well, so a bot standing in the clear is also redirected
        // when it is heading into an obstacle's way.
        const bool threatened = Inside(boxes, at) || Inside(boxes, bot->Destination());
        // Each look draws afresh: a threatened bot misses about one look in five, and two in a row
        // about one time in 25.
        if (threatened && Engine::Random::Range(0.0f, 1.0f) < kAlertness) bot->SetDestination(SafeSpot(at));
    }
}

std::optional<glm::vec3> PartyLevelController::Goal() const {
    // A player that is missing or switched off has no goal.
    if (!_player || !_player->gameObject().activeInHierarchy()) return std::nullopt;
    const glm::vec3 at = _player->gameObject().transform().position();
    // Stay put while nothing comes; step aside to the nearest clear spot when something does.
    return InDanger(at) ? SafeSpot(at) : at;
}

// A fallen character is only switched off, not destroyed; Dodge and Goal both skip inactive ones.
void PartyLevelController::OnOtherFell(Character::ICharacter* character) { character->SetActive(false); }

void PartyLevelController::OnLastFall(Character::ICharacter* character) { character->SetActive(false); }

}  // namespace Kerfuzz::Level
