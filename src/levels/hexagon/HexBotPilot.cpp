#include "levels/hexagon/HexBotPilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "characters/BotController.h"
#include "characters/CharacterMovement.h"
#include "characters/ICharacter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "levels/hexagon/Hexagon.h"

namespace Kerfuzz::Level {

namespace {

// A tile's centre lies this far below the feet of a character standing on its floor, at most / least.
constexpr float kFeetAboveMax = 1.8f;
constexpr float kFeetAboveMin = -0.4f;

bool Present(const Hexagon* h) { return h && !h->IsDestroyed() && h->gameObject().activeInHierarchy(); }

float FlatDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

}  // namespace

float HexBotPilot::TimeLeft(const Hexagon* tile, double now) {
    if (!Present(tile)) return 0.0f;
    if (tile->TouchedAt() < 0) return std::numeric_limits<float>::infinity();
    return tile->deactivateTime - static_cast<float>(now - tile->TouchedAt());
}

int64_t HexBotPilot::Cell(float x, float z) const {
    const auto cx = static_cast<int64_t>(std::floor(x / _cell));
    const auto cz = static_cast<int64_t>(std::floor(z / _cell));
    return (cx << 32) ^ (cz & 0xffffffff);
}

void HexBotPilot::SetTiles(const std::vector<Hexagon*>& tiles) {
    _grid.clear();
    // Cells as wide as the spacing of neighbouring tiles: the tile underfoot is in the 3x3 cells round.
    float spacing = 0.0f;
    for (const Hexagon* h : tiles) {
        for (const Hexagon* n : h->_step_pathes)
            if (n) {
                spacing = FlatDistance(h->transform().position(), n->transform().position());
                break;
            }
        if (spacing > 0.0f) break;
    }
    _cell = spacing > 0.1f ? spacing : 2.0f;
    for (Hexagon* h : tiles) {
        const glm::vec3 p = h->transform().position();
        _grid[Cell(p.x, p.z)].push_back(h);
    }
}

void HexBotPilot::AddBot(Character::BotController* bot, float skill) {
    if (!bot) return;
    Walker w;
    w.bot = bot;
    w.id = bot->gameObject().id();
    skill = std::clamp(skill, 0.0f, 1.0f);
    // Better bots leave with more time in hand and weigh their choice more carefully.
    w.margin = 0.55f + 0.35f * skill + Engine::Random::Range(0.0f, 0.1f);
    w.noise = 0.5f + 4.0f * (1.0f - skill);
    _walkers.push_back(w);
}

void HexBotPilot::SetPlayer(Character::ICharacter* player, float skill) {
    if (!player) return;
    Walker w;
    w.player = player;
    w.id = player->gameObject().id();
    w.margin = 0.55f + 0.35f * std::clamp(skill, 0.0f, 1.0f);
    w.noise = 0.5f;
    _walkers.push_back(w);
}

void HexBotPilot::Clear() {
    _walkers.clear();
    _claims.clear();
}

bool HexBotPilot::Alive(const Walker& w) const {
    if (!Engine::World::Get().IsAlive(w.id)) return false;
    const Engine::GameObject& go = w.bot ? w.bot->gameObject() : w.player->gameObject();
    return go.activeInHierarchy();
}

glm::vec3 HexBotPilot::Feet(const Walker& w) const {
    return (w.bot ? w.bot->transform() : w.player->gameObject().transform()).position();
}

Hexagon* HexBotPilot::TileUnder(const glm::vec3& feet) const {
    Hexagon* best = nullptr;
    float bestD = std::numeric_limits<float>::max();
    const auto cx = static_cast<int64_t>(std::floor(feet.x / _cell));
    const auto cz = static_cast<int64_t>(std::floor(feet.z / _cell));
    for (int64_t dx = -1; dx <= 1; ++dx)
        for (int64_t dz = -1; dz <= 1; ++dz) {
            const auto it = _grid.find(((cx + dx) << 32) ^ ((cz + dz) & 0xffffffff));
            if (it == _grid.end()) continue;
            for (Hexagon* h : it->second) {
                if (!Present(h)) continue;
                const glm::vec3 p = h->transform().position();
                const float above = feet.y - p.y;
                if (above < kFeetAboveMin || above > kFeetAboveMax) continue;
                const float d = FlatDistance(feet, p);
                if (d < bestD) best = h, bestD = d;
            }
        }
    // Nearest centre within the tile (tiles are the cells round their centres); over a gap, none.
    return best && bestD < _cell * 0.6f ? best : nullptr;
}

Hexagon* HexBotPilot::Choose(const Hexagon* from, const void* self, float noise) const {
    if (!from) return nullptr;
    // A scan for the best score (no sort, so no ties by rounding).
    Hexagon* best = nullptr;
    float bestScore = -std::numeric_limits<float>::max();
    for (Hexagon* n : from->_step_pathes) {
        if (!Present(n)) continue;
        const float left = TimeLeft(n, _now);
        const bool fresh = std::isinf(left);
        if (!fresh && left < MIN_BRIDGE_TIME) continue;
        // Room round it: the fresh tiles one step on (and, less, two steps on).
        float room = 0.0f;
        for (const Hexagon* m : n->_step_pathes)
            if (m != from && Present(m) && m->TouchedAt() < 0) room += 1.0f;
        for (const Hexagon* m : n->_jump_pathes)
            if (Present(m) && m->TouchedAt() < 0) room += 0.3f;
        float score = (fresh ? 10.0f : 0.0f) + room;
        auto claim = _claims.find(n);
        if (claim != _claims.end()) {
            int others = claim->second;
            for (const Walker& w : _walkers)
                if (&w == self && w.target == n) --others;
            score -= 7.0f * static_cast<float>(std::max(0, others));
        }
        score += noise * Engine::Random::Value();
        if (score > bestScore) best = n, bestScore = score;
    }
    return best;
}

void HexBotPilot::SetTarget(Walker& w, Hexagon* tile, double now) {
    if (w.target == tile) return;
    if (w.target)
        if (auto it = _claims.find(w.target); it != _claims.end() && --it->second <= 0) _claims.erase(it);
    w.target = tile;
    w.arrivedAt = -1;
    if (tile) {
        ++_claims[tile];
        if (w.bot) w.bot->SetDestination(tile->transform().position());
    }
    w.thinkAt = now + THINK_PAUSE;
}

void HexBotPilot::Step(double now) {
    _now = now;
    for (Walker& w : _walkers) StepWalker(w, now);
}

void HexBotPilot::StepWalker(Walker& w, double now) {
    if (!Alive(w)) {
        SetTarget(w, nullptr, now);
        return;
    }
    if (w.bot) {
        const Character::CharacterMovement* m = w.bot->characterMovement;
        // In the air or knocked over: nothing to choose until back on its feet.
        if (!m || !w.bot->IsSteering() || m->IsInJump() || m->IsDashing() || !m->IsStanding()) return;
    }
    const glm::vec3 feet = Feet(w);
    Hexagon* under = TileUnder(feet);
    if (!under && w.target && !Present(w.target)) SetTarget(w, nullptr, now);  // falling: nothing claimed
    bool choose = false;
    if (!Present(w.target)) {
        // First stand where it is while that holds, then move on in good time.
        if (under && TimeLeft(under, now) > w.margin + MIN_BRIDGE_TIME) {
            SetTarget(w, under, now);
            return;
        }
        choose = true;
    } else if (under && std::abs(under->transform().position().y - w.target->transform().position().y) > 1.0f) {
        choose = true;  // dropped to another floor
    } else if (under == w.target || FlatDistance(feet, w.target->transform().position()) < ARRIVED) {
        if (w.arrivedAt < 0) w.arrivedAt = now;
        // Not touched yet (nothing has hit it): count from the arrival, to leave in good time anyway.
        float left = TimeLeft(w.target, now);
        if (std::isinf(left)) left = w.target->deactivateTime - static_cast<float>(now - w.arrivedAt);
        if (left < w.margin) choose = true;
    } else if (TimeLeft(w.target, now) < MIN_BRIDGE_TIME * 0.5f) {
        choose = true;  // going under before it is reached
    }
    if (!choose || now < w.thinkAt) return;
    Hexagon* from = under ? under : (Present(w.target) ? w.target : nullptr);
    if (!from) return;
    Hexagon* next = Choose(from, &w, w.noise);
    // Nothing holds beside it: stay where it is, and drop to the floor below when the tile goes.
    SetTarget(w, next ? next : from, now);
    if (!next) w.thinkAt = now + THINK_PAUSE * 3;
}

std::optional<glm::vec3> HexBotPilot::PlayerGoal() const {
    for (const Walker& w : _walkers)
        if (w.player && Present(w.target)) return w.target->transform().position();
    return std::nullopt;
}

Hexagon* HexBotPilot::TargetOf(const Character::BotController* bot) const {
    for (const Walker& w : _walkers)
        if (w.bot == bot) return Present(w.target) ? w.target : nullptr;
    return nullptr;
}

}  // namespace Kerfuzz::Level
