/*
 * Gathers figures from game events and writes them as JSON lines. The start and finish events time
 * each attempt, drops and resurrections are added up in between, and the complete event writes the
 * level line and clears the counts. Nothing here subscribes to a session end, so Tick polls for it
 * and writes the session line from the names collected per level. Handlers look services up at the
 * time of each event and keep no pointers to characters.
 */
#include "app/SessionReport.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "characters/CharactersManager.h"
#include "characters/ICharacter.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/LevelManager.h"
#include "core/Reward.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "levels/CheckpointController.h"
#include "progression/PlayerManager.h"

namespace Kerfuzz::App {

namespace {
// The object is checked to be alive before its pointer is handed out, so callers get either null
// or a character they can use in this call.
Character::ICharacter* PlayerOf(Character::CharactersManager& characters) {
    const auto& p = characters.Player();
    return p && p->Char && Engine::World::Get().IsAlive(p->ObjectId) ? p->Char : nullptr;
}
}  // namespace

SessionReport::SessionReport(Engine::Container& container, const std::string& path, std::optional<uint64_t> seed)
    : container_(container), out_(path, std::ios::trunc), seed_(seed) {
    // Without a file nothing is subscribed and bus_ stays null, which also makes the destructor
    // skip its work.
    if (!out_.is_open()) {
        Engine::Log::Error("Can't write the report '{0}'", path);
        return;
    }
    bus_ = container_.TryResolve<EventManager>();
    if (!bus_) return;
    bus_->Subscribe<Event::StartLevel>(this, &SessionReport::OnStartLevel);
    bus_->Subscribe<Event::FinishLevel>(this, &SessionReport::OnFinishLevel);
    bus_->Subscribe<Event::CharacterDropEvent>(this, &SessionReport::OnCharacterDrop);
    bus_->Subscribe<Event::ResurrectionEvent>(this, &SessionReport::OnResurrection);
    bus_->Subscribe<Event::CompleteLevelEvent>(this, &SessionReport::OnCompleteLevel);
}

// The bus was given this object's address, so each subscription is taken back here. The bus must
// therefore outlive the report.
SessionReport::~SessionReport() {
    if (!bus_) return;
    bus_->Unsubscribe<Event::StartLevel>(this, &SessionReport::OnStartLevel);
    bus_->Unsubscribe<Event::FinishLevel>(this, &SessionReport::OnFinishLevel);
    bus_->Unsubscribe<Event::CharacterDropEvent>(this, &SessionReport::OnCharacterDrop);
    bus_->Unsubscribe<Event::ResurrectionEvent>(this, &SessionReport::OnResurrection);
    bus_->Unsubscribe<Event::CompleteLevelEvent>(this, &SessionReport::OnCompleteLevel);
}

void SessionReport::Write(const std::string& line) {
    out_ << line << '\n';
    // Flushing after each line hands it to the system at once, so finished levels stay in the file
    // if the game is killed later.
    out_.flush();
}

void SessionReport::ResetLevel() {
    levelOpen_ = false;
    // -1 means that the clock isn't running; 0 can't serve, as it is a possible start time.
    startedAt_ = -1;
    duration_ = 0;
    characters_ = falls_ = respawns_ = resurrections_ = 0;
}

void SessionReport::OnStartLevel() {
    auto& levels = container_.Resolve<Level::LevelManager>();
    // The flag makes a session count once, even if IsSessionStart is still true at a later start.
    if (!inSession_ && levels.IsSessionStart()) {
        inSession_ = true;
        ++session_;
        levels_.clear();
    }
    // A replay after a resurrection arrives with the level still open, so duration and falls carry
    // on across attempts. The character count below is taken afresh each time.
    if (!levelOpen_) {
        ResetLevel();
        levelOpen_ = true;
    }
    startedAt_ = Engine::Time::timeAsDouble();
    int active = 0;
    for (const auto& e : container_.Resolve<Character::CharactersManager>().GetActiveCharacters())
        active += e->Char && Engine::World::Get().IsAlive(e->ObjectId) && e->Char->gameObject().activeInHierarchy();
    characters_ = active;
}

void SessionReport::OnFinishLevel() {
    // Attempts add up: 40.0 and 34.3 seconds give 74.3. Clearing the start afterwards keeps a
    // second finish event from adding the same time again.
    if (startedAt_ >= 0) duration_ += Engine::Time::timeAsDouble() - startedAt_;
    startedAt_ = -1;
    // Respawns are counted by the level's checkpoints, which go with the scene on a replay.
    if (Character::ICharacter* player = PlayerOf(container_.Resolve<Character::CharactersManager>()))
        for (Engine::GameObject* go : Engine::World::Get().AllObjects())
            if (!go->IsDestroyed())
                if (auto* cp = go->GetComponent<Level::Checkpoint::CheckpointController>()) respawns_ += cp->Respawns(player);
}

void SessionReport::OnCharacterDrop(const Event::CharacterDropEvent& e) {
    // Falls count only between start and finish. The null test matters because a missing player is
    // null too and would otherwise match an event without a character.
    if (startedAt_ >= 0 && e.Character && e.Character == PlayerOf(container_.Resolve<Character::CharactersManager>()))
        ++falls_;
}

void SessionReport::OnResurrection() { ++resurrections_; }

void SessionReport::OnCompleteLevel(const Event::CompleteLevelEvent&) {
    // ResetLevel at the end closes the level, so a repeated complete event writes no second line.
    if (!levelOpen_) return;
    auto& levels = container_.Resolve<Level::LevelManager>();
    auto& characters = container_.Resolve<Character::CharactersManager>();
    int qualified = 0;
    bool playerQualified = false;
    for (const auto& e : characters.GetActiveCharacters()) {
        if (e->IsDropped) continue;
        ++qualified;
        playerQualified |= e->IsPlayer;
    }
    // ordered_json keeps the keys in the order they are added, where the plain type would sort
    // them.
    nlohmann::ordered_json j;
    j["type"] = "level";
    j["session"] = session_;
    j["level"] = levels.CurLevel();
    j["seed"] = seed_ ? nlohmann::ordered_json(*seed_) : nlohmann::ordered_json(nullptr);
    j["characters"] = characters_;
    j["qualified"] = qualified;
    j["player_qualified"] = playerQualified;
    const auto& places = container_.Resolve<Player::PlayerManager>().OccupiedPlaces();
    // The most recently added place is taken as the player's, and only when the player got through
    // and the list isn't empty.
    j["place"] = playerQualified && !places.empty() ? nlohmann::ordered_json(places.back()) : nlohmann::ordered_json(nullptr);
    // Rounds to tenths: 74.26 becomes 742.6, then 743, then 74.3.
    j["duration"] = std::round(duration_ * 10.0) / 10.0;
    j["falls"] = falls_;
    j["respawns"] = respawns_;
    j["resurrections"] = resurrections_;
    Write(j.dump());
    levels_.push_back(levels.CurLevel());
    ResetLevel();
}

void SessionReport::Tick() {
    if (!inSession_ || !out_.is_open()) return;
    auto& levels = container_.Resolve<Level::LevelManager>();
    if (!levels.IsSessionComplite()) return;
    // Cleared before writing, so the session gives one line although Tick may find it complete on
    // many later frames.
    inSession_ = false;
    int soft = 0, hard = 0, points = 0;
    // The rewards are summed by type over all bundles; types other than these three are left out.
    for (const auto& bundle : levels.GetFinalRewards())
        for (const auto& r : bundle.Rewards) {
            if (r.Type == Level::TypeReward::SoftMoney) soft += r.Count;
            else if (r.Type == Level::TypeReward::HardMoney) hard += r.Count;
            else if (r.Type == Level::TypeReward::BPExp) points += r.Count;
        }
    nlohmann::ordered_json j;
    j["type"] = "session";
    j["session"] = session_;
    j["levels"] = levels_;
    j["won"] = levels._statusSession == Level::LevelManager::StatusSession::Win;
    j["soft"] = soft;
    j["hard"] = hard;
    j["battle_pass_points"] = points;
    Write(j.dump());
}

}  // namespace Kerfuzz::App
