/*
 * Plays the final celebration when the last level is won, then hands over to the GameManager. The
 * level event passes through OnCompleteLevel, which lets one win through, and Open builds a single
 * tween sequence whose callbacks carry the rest. Injection must come before OnEnable, since
 * without the event manager nothing is subscribed. Scene references are optional: a step whose
 * object is absent is skipped.
 */
#include "progression/WinSesionController.h"

#include <string>

#include "characters/CharacterMenuController.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"
#include "presentation/ParticleBurst.h"

namespace Kerfuzz::WinSesion {

KERFUZZ_COMPONENT(WinSesionController);

void WinSesionController::Inject(Engine::Container& c) {
    _eventManager = &c.Resolve<EventManager>();
    _gameManager = &c.Resolve<Game::GameManager>();
    _levelManager = &c.Resolve<Level::LevelManager>();
}

void WinSesionController::Read(Engine::ComponentReader& r) {
    r.Ref("WinObject", WinObject);
    r.Ref("CharacterObject", CharacterObject);
    r.Ref("CharacterMenuController", CharacterMenuController);
    r.Ref("CharacterRack", CharacterRack);
    r.Ref("WinPanel", WinPanel);
    r.Ref("FinishPanel", FinishPanel);
    r.Ref("Particle", Particle);
    r.Ref("BackTrans", BackTrans);
    r.Ref("DownPosBack", DownPosBack);
    r.Ref("UpPosBack", UpPosBack);
}

void WinSesionController::Awake() {
    if (WinObject) WinObject->SetActive(false);
}

void WinSesionController::OnEnable() {
    // The flag pairs each subscription with one removal, so enabling twice doesn't deliver the
    // event twice.
    if (!_eventManager || _subscribed) return;
    _eventManager->Subscribe<Event::CompleteLevelEvent>(this, &WinSesionController::OnCompleteLevel);
    _subscribed = true;
}

void WinSesionController::OnDisable() {
    // Killing the sequence drops the callbacks still ahead, the call to WinLevel included.
    _seq.Kill();
    if (!_eventManager || !_subscribed) return;
    _eventManager->Unsubscribe<Event::CompleteLevelEvent>(this, &WinSesionController::OnCompleteLevel);
    _subscribed = false;
}

void WinSesionController::OnCompleteLevel(const Event::CompleteLevelEvent& e) {
    if (!e.IsWin || !_levelManager || !_levelManager->IsLastLevel() || _opened) return;
    // Nothing here clears this flag, so a repeated win event is ignored, while a direct call to
    // Open still replays the celebration.
    _opened = true;
    Open();
    _eventManager->Send<Game_StopMusic>();
    _eventManager->Send(Game_PlaySound{.Name = std::string("win_salute")});
}

void WinSesionController::Open() {
    if (BackTrans && DownPosBack) BackTrans->SetPosition(DownPosBack->position());
    if (FinishPanel) FinishPanel->SetActive(false);
    if (CharacterObject) CharacterObject->SetActive(true);
    if (WinObject) WinObject->SetActive(true);
    if (CharacterMenuController) CharacterMenuController->SetIdle();
    // Starts at zero size so that the tween below can grow the panel to full scale.
    if (WinPanel) WinPanel->SetLocalScale(glm::vec3(0.0f));
    _seq.Kill();

    auto seq = Engine::Sequence::Create();
    if (WinPanel)
        seq.Append(Engine::Tween::Scale(*WinPanel, 1.0f, 0.5f));
    else
        seq.AppendInterval(0.5f);
    seq.AppendCallback([this] {
        if (Particle) Particle->Play();
    });
    seq.AppendInterval(0.25f);
    seq.AppendCallback([this] {
        if (CharacterMenuController) CharacterMenuController->SetWin();
    });
    if (BackTrans && UpPosBack) seq.Join(Engine::Tween::Move(*BackTrans, UpPosBack->position(), 0.5f));
    // The rack is hidden between the background's move up and its move back down.
    seq.AppendCallback([this] {
        if (CharacterRack) CharacterRack->SetActive(false);
    });
    if (BackTrans && DownPosBack) seq.Join(Engine::Tween::Move(*BackTrans, DownPosBack->position(), 0.3f));
    seq.AppendInterval(1.0f);
    seq.AppendCallback([this] {
        // Set before the call, so a replayed celebration, or one opened from within WinLevel,
        // doesn't report the win again.
        if (!_handedOver && _gameManager) {
            _handedOver = true;
            _gameManager->WinLevel();
        }
        if (CharacterObject) CharacterObject->SetActive(true);
    });
    seq.AppendInterval(0.15f);
    seq.AppendCallback([this] {
        if (WinObject) WinObject->SetActive(false);
    });
    // The callbacks capture this component, so the sequence is tied to it.
    seq.SetLink(*this);
    _seq = seq;
}

}  // namespace Kerfuzz::WinSesion
