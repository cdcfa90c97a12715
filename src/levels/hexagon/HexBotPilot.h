#pragma once
// How the bots play the hexagon floors, and where the autopilot tells the player to stand. A walker
// stands on a fresh tile until it is about to go, then steps to the standing neighbour with the most
// fresh tiles round it, keeping off tiles another walker stands on or heads for; across a whitened
// tile that still holds when no fresh one is next to it. Falling to the floor below, it goes on there.
// Bots differ in how late they leave and how well they choose, so the field thins gradually.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

class Hexagon;
namespace Kerfuzz::Character {
class BotController;
class ICharacter;
}  // namespace Kerfuzz::Character

namespace Kerfuzz::Level {

class HexBotPilot {
public:
    /// Within this flat distance of a tile's centre a walker stands on it (units).
    static constexpr float ARRIVED = 0.45f;
    /// A whitened tile with less time left than this is no place to step on (seconds).
    static constexpr float MIN_BRIDGE_TIME = 0.45f;
    /// Seconds between two choices of one walker (a player's reaction).
    static constexpr float THINK_PAUSE = 0.1f;

    /// Indexes the tiles (all floors) for the look-up of the tile underfoot.
    void SetTiles(const std::vector<Hexagon*>& tiles);
    /// A bot to steer (`skill` 0..1: how late it may leave a tile and how well it chooses), or the player
    /// (no bot: only its tile is kept, for Goal and so bots keep off it).
    void AddBot(Character::BotController* bot, float skill);
    void SetPlayer(Character::ICharacter* player, float skill);
    void Clear();

    /// One frame of every walker at game time `now`.
    void Step(double now);
    /// Where the player should be now: the tile to stand on or to step to (none while falling).
    std::optional<glm::vec3> PlayerGoal() const;

    /// The standing tile under `feet` (its floor within reach below), or null.
    Hexagon* TileUnder(const glm::vec3& feet) const;
    /// The tile a walker on `from` should step to next (null: none holds), seen by the walker `self`.
    Hexagon* Choose(const Hexagon* from, const void* self, float noise) const;
    /// Seconds until `tile` goes; untouched tiles have all the time there is.
    static float TimeLeft(const Hexagon* tile, double now);

    /// The tile each bot is heading for or standing on (null: none), for tests.
    Hexagon* TargetOf(const Character::BotController* bot) const;

private:
    struct Walker {
        Character::BotController* bot = nullptr;
        Character::ICharacter* player = nullptr;
        uint64_t id = 0;
        Hexagon* target = nullptr;
        double arrivedAt = -1;   // game time it came to stand on target
        double thinkAt = 0;      // no new choice before this
        float margin = 0.4f;     // leaves its tile with this many seconds left
        float noise = 0.5f;      // how much chance sways its choice
    };
    void StepWalker(Walker& w, double now);
    void SetTarget(Walker& w, Hexagon* tile, double now);
    glm::vec3 Feet(const Walker& w) const;
    bool Alive(const Walker& w) const;
    int64_t Cell(float x, float z) const;

    std::vector<Walker> _walkers;
    std::unordered_map<const Hexagon*, int> _claims;  // walkers heading for or standing on each tile
    std::unordered_map<int64_t, std::vector<Hexagon*>> _grid;
    float _cell = 2.0f;
    double _now = 0;
};

}  // namespace Kerfuzz::Level
