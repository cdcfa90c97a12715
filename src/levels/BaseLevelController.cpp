/*
 * Takes a level through its states, Loaded, SetUp, Running, Finished and Complete; the steps check
 * the state, so events and calls that come at the wrong time are dropped. LevelLoad runs Init,
 * LevelReady shows the start message whose callback calls StartGame, and the level type calls
 * FinishGame. From there either FinishApperat pauses and completes the level, or the resurrection
 * offer comes up and its callback, CompliteLevel, completes it.
 */
#include "levels/BaseLevelController.h"

#include "characters/CharacterPlayer.h"
#include "characters/CharactersManager.h"
#include "characters/ICharacter.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/LevelConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "monetisation/ResurrectionManager.h"
#include "presentation/LevelUI.h"

namespace Kerfuzz::Level {

using Engine::Log;

void BaseLevelController::Inject(Engine::Container& c) {
    _eventManager = &c.Resolve<EventManager>();
    _gameManager = &c.Resolve<Game::GameManager>();
    _levelConfig = &c.Resolve<LevelConfig>();
    _charactersManager = &c.Resolve<Character::CharactersManager>();
    _resurrectionManager = &c.Resolve<Resurrection::ResurrectionManager>();
}

void BaseLevelController::Read(Engine::ComponentReader& r) { r.Ref("LevelUI", LevelUI); }

void BaseLevelController::Awake() {
    if (LevelUI) return;
    const Engine::Prefab hud = Engine::Prefab::Load(HUD_PREFAB);  // cached by the loader
    if (Engine::GameObject* copy = Engine::Instantiate(hud, nullptr, gameObject().scene()))
        LevelUI = copy->GetComponent<Kerfuzz::UI::LevelUI>();
}

void BaseLevelController::OnEnable() {
    // Without injection there is nothing to subscribe to; _subscribed keeps a second enable from
    // subscribing twice.
    if (!_eventManager || _subscribed) return;
    _eventManager->Subscribe<Event::LevelLoad>(this, &BaseLevelController::OnLevelLoad);
    _eventManager->Subscribe<Event::LevelReady>(this, &BaseLevelController::OnLevelReady);
    _subscribed = true;
}

void BaseLevelController::OnDisable() {
    if (!_eventManager || !_subscribed) return;
    _eventManager->Unsubscribe<Event::LevelLoad>(this, &BaseLevelController::OnLevelLoad);
    _eventManager->Unsubscribe<Event::LevelReady>(this, &BaseLevelController::OnLevelReady);
    _subscribed = false;
}

void BaseLevelController::Start() {
    if (_charactersManager) {
        for (const auto& entry : _charactersManager->GetActiveCharacters()) {
            // The id is checked with the World before the character is used, since an entry may
            // outlive its object.
            if (!entry->Char || !Engine::World::Get().IsAlive(entry->ObjectId)) continue;
            entry->Char->SetActive(true);
            if (entry->IsPlayer) _player = entry->Char;
        }
    }
    if (!_player) {
        // A level opened on its own (no session registry yet): the player placed in the scenes.
        for (Engine::GameObject* go : Engine::World::Get().AllObjects())
            if (auto* p = go->GetComponent<Character::CharacterPlayer>()) {
                _player = p;
                break;
            }
    }
}

// Init has to lead here: until the state is SetUp, LevelReady is ignored and StartGame does
// nothing.
void BaseLevelController::SetUpComplete() {
    _state = State::SetUp;
    if (_gameManager) _gameManager->SetIsLevelLoadComplete(true);
}

void BaseLevelController::OnLevelLoad() {
    if (_state != State::Loaded) {
        Log::Warning("{0}: the level is already set up; LevelLoad ignored", gameObject().Path());
        return;
    }
    Init();
}

void BaseLevelController::OnLevelReady() {
    if (_state != State::SetUp) return;  // not set up yet, or already counting down
    if (!LevelUI) {
        Log::Error("{0}: the level has no LevelUI!!!", gameObject().Path());
        StartGame();
        return;
    }
    LevelUI->ShowStartMsg([this] { StartGame(); });
}

void BaseLevelController::StartGame() {
    // The start message's callback may arrive after the level has already finished; it is then
    // ignored.
    if (_state != State::SetUp) return;
    _state = State::Running;
    if (_eventManager) _eventManager->Send<Event::StartLevel>();
}

// The level type fills in _isPlayerWin and _finishCharacters before this call: the message, the
// events, the sound and the choice of ending follow the flag.
void BaseLevelController::FinishGame() {
    // SetUp is accepted too: a level can end before its start message is over, and StartLevel is
    // then not sent.
    if (_state != State::Running && _state != State::SetUp) return;
    // Set before the events go out, so a listener that calls FinishGame again returns at the check
    // above.
    _state = State::Finished;
    if (LevelUI && _levelConfig) LevelUI->FinishMsg(_isPlayerWin ? _levelConfig->WinMsg : _levelConfig->LoseMsg);
    if (_eventManager) _eventManager->Send(Event::FinishLevel{.IsWin = _isPlayerWin});
    // The offer is made for a loss alone, and needs a manager that allows it and a HUD to show it.
    // DropoutCharacters is left to CompliteLevel in that case.
    if (_isPlayerWin || !_resurrectionManager || !_resurrectionManager->IsPossibly() || !LevelUI) {
        FinishApperat();
    } else {
        Engine::Routines::Start(this, ResurrectionPause(), "LevelResurrectionPause");
    }
    if (_eventManager) {
        _eventManager->Send(Game_FadeMusic{.FadeTime = 0.5f});
        _eventManager->Send(Game_PlaySound{.Name = std::string(_isPlayerWin ? "win" : "loose")});
    }
}

void BaseLevelController::FinishApperat() {
    if (_state != State::Finished) return;
    if (_charactersManager) _charactersManager->DropoutCharacters(_finishCharacters);
    Engine::Routines::Start(this, FinishPause(), "LevelFinishPause");
}

Engine::Routine BaseLevelController::FinishPause() {
    co_await Engine::WaitForSeconds{FINISH_PAUSE};
    Complete();
}

Engine::Routine BaseLevelController::ResurrectionPause() {
    co_await Engine::WaitForSeconds{RESURRECTION_PAUSE};
    ResurrectionShow();
}

void BaseLevelController::ResurrectionShow() {
    if (_state != State::Finished || !LevelUI) return;
    LevelUI->ShowResurrection([this] { CompliteLevel(); });
}

void BaseLevelController::CompliteLevel() {
    if (_state != State::Finished) return;
    // The same hand-over as in FinishApperat, but with no pause before Complete.
    if (_charactersManager) _charactersManager->DropoutCharacters(_finishCharacters);
    Complete();
}

void BaseLevelController::Complete() {
    // Both ways to the end meet here; the first to arrive moves the state to Complete, so
    // CompleteLevelEvent is sent once.
    if (_state != State::Finished) return;
    _state = State::Complete;
    if (_eventManager) _eventManager->Send(Event::CompleteLevelEvent{.IsWin = _isPlayerWin});
}

}  // namespace Kerfuzz::Level
