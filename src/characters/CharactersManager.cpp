/*
 * Holds the entries of a session and decides who gets in and who is out. The two registration
 * methods fill `_characters` under a shared cap, and `_player` points at the same entry object as
 * the list does. Elimination takes two steps: DropoutCharacters only marks entries, and a later
 * UnactiveCharacters turns those marks into inactive entries and switched-off objects. Inject has
 * to run before DropoutCharacters, which works through the resolved services.
 */
#include "characters/CharactersManager.h"

#include <algorithm>

#include "characters/ICharacter.h"
#include "core/GameManager.h"
#include "core/LevelConfig.h"
#include "core/LevelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "progression/PlayerManager.h"

namespace Kerfuzz::Character {

void CharactersManager::Inject(Engine::Container& c) {
    _levelManager = &c.Resolve<Level::LevelManager>();
    _levelConfig = &c.Resolve<Level::LevelConfig>();
    _playerManager = &c.Resolve<Player::PlayerManager>();
    _gameManger = &c.Resolve<Game::GameManager>();
}

void CharactersManager::Initialize() { Engine::Log::Info("CharactersManager initialized"); }

std::vector<CharactersManager::Entry> CharactersManager::GetActiveCharacters() const {
    std::vector<Entry> out;
    for (const Entry& e : _characters)
        if (e->IsActive) out.push_back(e);
    return out;
}

// Char is a raw pointer that can outlive its object, so the world is asked by the stored id before
// anything is called through it.
bool CharactersManager::Alive(const Character& entry) {
    return entry.Char && Engine::World::Get().IsAlive(entry.ObjectId);
}

CharactersManager::Entry CharactersManager::NewEntry(ICharacter* character, bool isPlayer) const {
    auto e = std::make_shared<Character>();
    e->Char = character;
    e->IsActive = true;
    e->IsPlayer = isPlayer;
    // Taken now because the id can't be asked of a character that has since been destroyed.
    e->ObjectId = character->gameObject().id();
    return e;
}

void CharactersManager::Insert(Entry entry) {
    // A random place among the entries shuffles the start points.
    if (_characters.empty()) {
        _characters.push_back(std::move(entry));
        return;
    }
    const int index = Engine::Random::Range(0, static_cast<int>(_characters.size()));
    // Entries behind the insertion point move up by one, so an index is settled only when
    // registration has ended.
    _characters.insert(_characters.begin() + index, std::move(entry));
}

void CharactersManager::RegistrationBot(ICharacter* character) {
    if (!character) return;
    const int bots = static_cast<int>(std::count_if(_characters.begin(), _characters.end(),
                                                    [](const Entry& e) { return !e->IsPlayer; }));
    // A limit of 0 turns every bot away (0 >= 0). At -1 the player counts too: with a maximum of
    // 60, a bot arriving at 60 entries is refused.
    const bool full = _botLimit >= 0 ? bots >= _botLimit : static_cast<int>(_characters.size()) >= _countMaxChar;
    if (full) {
        character->SetActive(false);
        return;
    }
    Insert(NewEntry(character, false));
}

void CharactersManager::RegistrationPlayer(ICharacter* character) {
    if (!character) return;
    Entry entry = NewEntry(character, true);
    // The extra one is the player's own place: a limit of 5 bots allows 6 entries.
    const int max = _botLimit >= 0 ? _botLimit + 1 : _countMaxChar;
    if (static_cast<int>(_characters.size()) >= max && !_characters.empty()) {
        if (Alive(*_characters[0])) _characters[0]->Char->SetActive(false);
        // Copied rather than moved, because `_player` takes the same entry below; a mark set
        // through the list then shows through `_player` as well.
        _characters[0] = entry;
    } else {
        Insert(entry);
    }
    _player = std::move(entry);
}

void CharactersManager::ResetCharacter() { _characters = {}; }

int CharactersManager::PassingCount(int qualified) const {
    const auto mode = _gameManger->CurrentGameMode();
    if (const Level::SpecificLevelInfo* info = _levelConfig->GetSpecificInfo(_levelManager->CurLevel(), mode))
        return info->CharactersPassing;
    // Without the level's settings nobody can be spared: exactly the reported qualifiers stay.
    Engine::Log::Error("Level {0} has no settings for game mode {1}!!!", _levelManager->CurLevel(),
                       static_cast<int>(mode));
    return qualified;
}

void CharactersManager::DropoutCharacters(const std::vector<ICharacter*>& winCharacters) {
    const int passing = PassingCount(static_cast<int>(winCharacters.size()));
    auto qualified = [&](const ICharacter* c) {
        return std::find(winCharacters.begin(), winCharacters.end(), c) != winCharacters.end();
    };

    // Places count from 0. A player outside the list gets the passing count itself: with 6
    // passing, place 6.
    int place = passing;
    if (_player) {
        auto it = std::find(winCharacters.begin(), winCharacters.end(), _player->Char);
        if (it != winCharacters.end()) place = static_cast<int>(it - winCharacters.begin());
    }
    _playerManager->SetPlace(place);

    std::vector<Entry> losers;
    // With 10 active, 6 passing and 4 qualified there are 6 losers; the loop below spares two at
    // random, leaving 10 - 6 = 4.
    int active = 0;
    for (const Entry& e : _characters) {
        if (!e->IsActive) continue;
        ++active;
        if (!qualified(e->Char)) losers.push_back(e);
    }
    // Spare random bots until the passing count is met; the player is never spared. When the player is
    // the only loser left, nobody else can be spared and the quota stays short; a quota above the
    // field spares every bot.
    while (!losers.empty() && static_cast<int>(losers.size()) > active - passing) {
        // Without this exit the loop would never end, since the draw below skips the player each
        // time.
        if (losers.size() == 1 && losers[0]->IsPlayer) break;
        const int i = Engine::Random::Range(0, static_cast<int>(losers.size()));
        if (losers[static_cast<size_t>(i)]->IsPlayer) continue;
        losers.erase(losers.begin() + i);
    }
    for (const Entry& e : losers) e->IsDropped = true;
}

void CharactersManager::UnactiveCharacters() {
    for (const Entry& e : _characters) {
        // Skipping entries already inactive makes a repeated call harmless. The entry is retired
        // even when its object is gone; only the call through Char needs a living one.
        if (!e->IsDropped || !e->IsActive) continue;
        e->IsActive = false;
        if (Alive(*e)) e->Char->SetActive(false);
    }
}

}  // namespace Kerfuzz::Character
