#pragma once
// The character registry: one entry per character of the session (the player and every bot), in
// spawn order. Level controllers place the active entries and report who qualified; the registry then
// marks the others eliminated and records the player's place.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

namespace Kerfuzz::Level {
class LevelManager;
class LevelConfig;
}  // namespace Kerfuzz::Level
namespace Kerfuzz::Player {
class PlayerManager;
}
namespace Kerfuzz::Game {
class GameManager;
}

namespace Kerfuzz::Character {

class ICharacter;

class CharactersManager : public Engine::IInitializable {
public:
    /// One registry entry.
    struct Character {
        ICharacter* Char = nullptr;
        /// Still in the session.
        bool IsActive = false;
        /// Eliminated at the end of the current level.
        bool IsDropped = false;
        bool IsPlayer = false;
        /// Id of the character's object, so a character destroyed meanwhile is never touched.
        uint64_t ObjectId = 0;
    };
    using Entry = std::shared_ptr<Character>;

    void Inject(Engine::Container& container);
    void Initialize() override;

    /// The registry itself, in spawn order (entry i takes start point i).
    const std::vector<Entry>& GetAllCharacters() const { return _characters; }
    /// A new list of the active entries, in registry order.
    std::vector<Entry> GetActiveCharacters() const;

    /// A bot that starts when the registry is full is switched off and left out.
    void RegistrationBot(ICharacter* character);
    /// The player always gets in: into a full registry in place of entry 0, whose character goes off.
    void RegistrationPlayer(ICharacter* character);
    /// Empties the registry (a session or a single level starts); the player's entry is kept.
    void ResetCharacter();
    void SetMaxCountChar(int count) { _countMaxChar = count; }
    int CountMaxChar() const { return _countMaxChar; }
    /// Bots allowed in, whatever the level config says (-1: the config's maximum decides). A run that
    /// asks for a smaller or larger field sets it once.
    void SetBotLimit(int bots) { _botLimit = bots; }
    int BotLimit() const { return _botLimit; }
    /// The player's entry, or null.
    const Entry& Player() const { return _player; }

    /// At the end of a level: `winCharacters` qualified, in order. Records the player's place and marks
    /// the other active characters dropped, sparing random bots until the level's passing count is met.
    void DropoutCharacters(const std::vector<ICharacter*>& winCharacters);
    /// Switches off the characters dropped at the last level's end (they stay dropped).
    void UnactiveCharacters();

private:
    Entry NewEntry(ICharacter* character, bool isPlayer) const;
    void Insert(Entry entry);
    int PassingCount(int qualified) const;
    static bool Alive(const Character& entry);

    Level::LevelManager* _levelManager = nullptr;
    Level::LevelConfig* _levelConfig = nullptr;
    Player::PlayerManager* _playerManager = nullptr;
    Game::GameManager* _gameManger = nullptr;
    std::vector<Entry> _characters;
    Entry _player;
    int _countMaxChar = 60;
    int _botLimit = -1;
};

}  // namespace Kerfuzz::Character
