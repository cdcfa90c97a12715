/*
 * Runs a timed round in which those wearing a crown when time runs out are the finishers. Init
 * places the characters, collects the bots and hands out the crowns; the start event then opens
 * the crowns for play and launches the countdown and a per-frame ChaseStep. ChaseStep sends
 * crownless bots after a wearer and tells the crowns where the chasers are, while Goal answers the
 * same question for the player. Bots and crowns are held in lists with matching id lists, which
 * are checked before a pointer is followed.
 */
#include "levels/crown/CrownSoloLevelController.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "characters/BotController.h"
#include "characters/CharactersManager.h"
#include "characters/ICharacter.h"
#include "characters/Respawn.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/LevelConfig.h"
#include "core/LevelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "levels/crown/CrownSolo.h"
#include "presentation/LevelUI.h"

namespace Kerfuzz::Level {

KERFUZZ_COMPONENT(CrownSoloLevelController);

using Character::ICharacter;
using Engine::Log;

namespace {
glm::vec3 Flat(glm::vec3 v) {
    v.y = 0.0f;
    return v;
}
}  // namespace

void CrownSoloLevelController::Inject(Engine::Container& c) {
    BaseLevelController::Inject(c);
    _event_manager = _eventManager;
    _levelManager = &c.Resolve<LevelManager>();
}

void CrownSoloLevelController::Read(Engine::ComponentReader& r) {
    BaseLevelController::Read(r);
    LevelPoint::ReadList(r, "startPositions", startPositions);
    r.RefList("crowns", crowns);
    r.Field("gameTime", gameTime);
}

void CrownSoloLevelController::Start() {
    BaseLevelController::Start();
    // The flag keeps the two subscriptions from being made twice and lets OnDestroy undo them
    // once.
    if (_event_manager && !_listening) {
        _event_manager->Subscribe<Event::StartLevel>(this, &CrownSoloLevelController::OnLevelStarted);
        _event_manager->Subscribe<Event::CharacterDropEvent>(this, &CrownSoloLevelController::OnCharacterDrop);
        _listening = true;
    }
    // Nulls go before the ids are gathered, so that crowns and _crownIds share one index;
    // LiveCrowns depends on that.
    std::erase(crowns, nullptr);
    _crownIds.clear();
    for (CrownSolo* crown : crowns) _crownIds.push_back(crown->gameObject().id());
}

void CrownSoloLevelController::OnDestroy() {
    if (_event_manager && _listening) {
        _event_manager->Unsubscribe<Event::StartLevel>(this, &CrownSoloLevelController::OnLevelStarted);
        _event_manager->Unsubscribe<Event::CharacterDropEvent>(this, &CrownSoloLevelController::OnCharacterDrop);
        _listening = false;
    }
    // The registered step holds this pointer and must not run after the component is gone.
    Engine::UpdateDispatcher::RemoveAll(this);
    // A worn crown rides on a character of the session, outside this level's scene: it goes with the
    // level all the same.
    for (CrownSolo* crown : LiveCrowns()) Engine::Destroy(crown->gameObject());
}

// The id is tested before the pointer is followed, because a crown can be destroyed along with its
// wearer. Callers get a list of their own, so they may switch off or destroy crowns while walking
// it.
std::vector<CrownSolo*> CrownSoloLevelController::LiveCrowns() const {
    std::vector<CrownSolo*> live;
    for (size_t i = 0; i < crowns.size() && i < _crownIds.size(); ++i)
        if (Engine::World::Get().IsAlive(_crownIds[i]) && !crowns[i]->gameObject().IsDestroyed())
            live.push_back(crowns[i]);
    return live;
}

void CrownSoloLevelController::Init() {
    const std::string levelId = _levelManager ? _levelManager->CurLevel() : std::string();
    const CommonLevelInfo* info = _levelConfig ? _levelConfig->GetCommonInfo(levelId) : nullptr;
    if (LevelUI) LevelUI->SettingLocation(info ? info->DescShortRulse : std::string());

    std::vector<ICharacter*> characters;
    if (_charactersManager)
        for (const auto& entry : _charactersManager->GetActiveCharacters())
            if (entry->Char && Engine::World::Get().IsAlive(entry->ObjectId)) characters.push_back(entry->Char);
    if (characters.size() > startPositions.size()) {
        Log::Error("More characters than the map({0})", levelId);
        for (size_t i = startPositions.size(); i < characters.size(); ++i) characters[i]->SetActive(false);
    }
    // This drops the surplus just switched off, and also characters that were inactive beforehand,
    // so neither gets a place or a crown.
    std::erase_if(characters, [](ICharacter* c) { return !c->gameObject().activeSelf(); });

    const glm::vec3 direction = info ? info->CharactersSettings.StartDirection : CharactersSettings{}.StartDirection;
    for (size_t i = 0; i < characters.size() && i < startPositions.size(); ++i) {
        characters[i]->SetPosition(startPositions[i].Position());
        characters[i]->SetDirection(direction);
    }
    // Bots and crowns are drawn from these first characters, the ones that were given a start
    // position.
    const size_t placed = std::min(characters.size(), startPositions.size());

    _bots.clear();
    _botIds.clear();
    for (size_t i = 0; i < placed; ++i)
        if (auto* bot = characters[i]->gameObject().GetComponent<Character::BotController>()) {
            // The two lists grow in step: entry i of _botIds belongs to entry i of _bots.
            _bots.push_back(bot);
            _botIds.push_back(bot->gameObject().id());
        }

    const std::vector<CrownSolo*> live = LiveCrowns();
    if (live.size() > placed)
        Log::Error("Level {0}: {1} crowns for {2} characters; the extra crowns stay out of play", levelId,
                   live.size(), placed);
    // Crown i goes to character i, so 3 crowns among 8 characters go to the first three. A crown
    // left over loses its owner as well, which keeps OnLevelStarted from putting it in play.
    for (size_t i = 0; i < live.size(); ++i) {
        if (i < placed) {
            live[i]->SetOwnerForce(characters[i]);
        } else {
            live[i]->SetOwner(nullptr);
            live[i]->gameObject().SetActive(false);
        }
    }

    _finishCharacters.clear();
    _isPlayerWin = false;
    // A negative game time counts as 0, and the round then ends as soon as the countdown starts.
    _secondsLeft = std::max(0, gameTime);
    ShowTime(_secondsLeft);
    SetUpComplete();
}

// Minutes and seconds with two digits at least: 125 gives 02:05, and 6000 gives 100:00. Even the
// largest 32-bit int needs 11 characters and the terminator, which fits the buffer.
std::string CrownSoloLevelController::FormatTime(int seconds) {
    seconds = std::max(0, seconds);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

void CrownSoloLevelController::ShowTime(int seconds) {
    if (LevelUI) LevelUI->UpdateСondition(FormatTime(seconds));
}

void CrownSoloLevelController::OnLevelStarted() {
    if (state() != State::Running) return;
    Engine::Routines::Start(this, Countdown(), "CrownCountdown");
    // Random priorities make it less likely that bots meeting each other rank the same in
    // avoidance.
    for (size_t i = 0; i < _bots.size(); ++i)
        if (Engine::World::Get().IsAlive(_botIds[i])) _bots[i]->SetAvoidancePriority(Engine::Random::Range(1, 100));
    for (CrownSolo* crown : LiveCrowns())
        if (crown->Owner()) crown->SetInPlay(true);
    Engine::UpdateDispatcher::Add(Engine::UpdatePhase::Update, this, [this] { ChaseStep(); });
}

// Each second is taken off before the wait and shown after it. With 3 seconds, Init shows 3, then
// 2, 1 and 0 follow one second apart, and the game finishes at that last step. The crowns stay
// visible for kCrownsOffDelay more.
Engine::Routine CrownSoloLevelController::Countdown() {
    while (_secondsLeft > 0) {
        --_secondsLeft;
        co_await Engine::WaitForSeconds{1.0f};
        ShowTime(_secondsLeft);
    }
    FinishGameTime();
    co_await Engine::WaitForSeconds{kCrownsOffDelay};
    for (CrownSolo* crown : LiveCrowns()) crown->gameObject().SetActive(false);
}

void CrownSoloLevelController::FinishGameTime() {
    // A level that has already left the running state keeps its result; the chase step is removed
    // and finishers are gathered just once.
    if (state() != State::Running) return;
    Engine::UpdateDispatcher::Remove(Engine::UpdatePhase::Update, this);
    ShowTime(0);
    for (CrownSolo* crown : LiveCrowns()) {
        crown->SetInPlay(false);  // the wearers at this moment are the finishers
        ICharacter* owner = crown->Owner();
        // Crowns without a wearer add nobody, and a character already on the list is not entered
        // twice.
        if (!owner || std::find(_finishCharacters.begin(), _finishCharacters.end(), owner) != _finishCharacters.end())
            continue;
        _finishCharacters.push_back(owner);
        if (IsPlayer(owner)) _isPlayerWin = true;
    }
    FinishGame();
}

// A fallen character goes back to a random start position, so a fall does not put it out of the
// round. The place is not checked for being free.
void CrownSoloLevelController::OnCharacterDrop(const Event::CharacterDropEvent& e) {
    if (!e.Character || startPositions.empty()) return;
    const int i = Engine::Random::Range(0, static_cast<int>(startPositions.size()));
    Character::SetDownUpright(*e.Character, startPositions[static_cast<size_t>(i)].Position());
}

// A linear search that compares pointers; Owner gives null for a wearer who is gone, and null
// never matches here.
CrownSolo* CrownSoloLevelController::CrownOf(const ICharacter* character) const {
    if (!character) return nullptr;
    for (CrownSolo* crown : LiveCrowns())
        if (crown->Owner() == character) return crown;
    return nullptr;
}

CrownSolo* CrownSoloLevelController::NearestWornCrown(const glm::vec3& position, const ICharacter* except) const {
    // A plain scan: ties keep the first crown in the list.
    CrownSolo* best = nullptr;
    float bestSq = std::numeric_limits<float>::max();
    for (CrownSolo* crown : LiveCrowns()) {
        ICharacter* owner = crown->Owner();
        // Crowns that are unworn, worn by the excepted character or hidden are passed over, so a
        // result that is not null has an owner when it is returned.
        if (!owner || owner == except || !crown->gameObject().activeInHierarchy()) continue;
        const glm::vec3 d = crown->transform().position() - position;
        // Squared distances order the crowns just as true ones do, without a square root.
        const float sq = glm::dot(d, d);
        if (sq < bestSq) {
            bestSq = sq;
            best = crown;
        }
    }
    return best;
}

// While the player wears a crown, all crownless bots go for the player, even if another wearer is
// closer. Otherwise each goes for the wearer of the crown nearest to itself.
void CrownSoloLevelController::ChaseStep() {
    const bool playerWears = CrownOf(_player) != nullptr;
    const glm::vec3 playerPos = _player ? _player->gameObject().transform().position() : glm::vec3(0.0f);
    _chasers.clear();
    for (size_t i = 0; i < _bots.size(); ++i) {
        if (!Engine::World::Get().IsAlive(_botIds[i])) continue;
        Character::BotController* bot = _bots[i];
        Engine::GameObject& go = bot->gameObject();
        if (!go.activeInHierarchy() || go.GetComponentInChildren<CrownSolo>(true)) continue;  // wearers roam
        // Added before the checks that may skip the rest, so a bot that has no target or keeps its
        // route still counts as a chaser.
        _chasers.push_back(go.transform().position());
        glm::vec3 target;
        if (playerWears) {
            target = playerPos;
        } else {
            CrownSolo* nearest = NearestWornCrown(go.transform().position(), nullptr);
            if (!nearest) continue;
            target = nearest->Owner()->gameObject().transform().position();
        }
        // A new destination is sent only once the target is kRetargetDistance or more from the
        // current one on the ground, which spares the bot a new route each frame. Height is left
        // out.
        if (glm::length(Flat(bot->Destination() - target)) < kRetargetDistance) continue;
        bot->SetDestination(target);
    }
    // Bot wearers run from the crownless characters near them.
    if (_player && !playerWears && _player->gameObject().activeInHierarchy()) _chasers.push_back(playerPos);
    // This comes after the loop because Flee needs the complete list of chasers. Crowns not worn
    // by a bot return from it at once.
    for (CrownSolo* crown : LiveCrowns()) crown->Flee(_chasers);
}

// Gives the place the player should head for: the nearest wearer when crownless, an escape place
// when wearing. The result is empty when there is no player, no crown to chase, no chaser to run
// from or no start position.
std::optional<glm::vec3> CrownSoloLevelController::Goal() const {
    if (!_player) return std::nullopt;
    const glm::vec3 pos = _player->gameObject().transform().position();
    if (!CrownOf(_player)) {
        CrownSolo* nearest = NearestWornCrown(pos, _player);
        if (!nearest) return std::nullopt;
        return nearest->Owner()->gameObject().transform().position();
    }
    // Wearing one: run for the open place farthest from the nearest crownless chaser, not too far off.
    const ICharacter* chaser = nullptr;
    float chaserSq = std::numeric_limits<float>::max();
    for (size_t i = 0; i < _bots.size(); ++i) {
        if (!Engine::World::Get().IsAlive(_botIds[i])) continue;
        const Engine::GameObject& go = _bots[i]->gameObject();
        if (!go.activeInHierarchy() || go.GetComponentInChildren<CrownSolo>(true)) continue;
        const glm::vec3 d = Flat(go.transform().position() - pos);
        if (glm::dot(d, d) < chaserSq) {
            chaserSq = glm::dot(d, d);
            chaser = go.GetComponent<ICharacter>();
        }
    }
    if (!chaser || startPositions.empty()) return std::nullopt;
    const glm::vec3 from = chaser->gameObject().transform().position();
    std::optional<glm::vec3> best;
    float bestScore = -std::numeric_limits<float>::max();
    for (const LevelPoint& p : startPositions) {
        const glm::vec3 at = p.Position();
        // Distance from the chaser counts in full and the player's own way costs half. A place 20
        // from the chaser and 10 from the player scores 15 and beats one at 24 and 22, which
        // scores 13. On a tie the earlier position stays.
        const float score = glm::length(Flat(at - from)) - 0.5f * glm::length(Flat(at - pos));
        if (score > bestScore) {
            bestScore = score;
            best = at;
        }
    }
    return best;
}

}  // namespace Kerfuzz::Level
