/*
 * Reacts to window and skin events by moving the character, requesting animations and passing
 * skins to their controllers. Idle and win are requested at priority 1 and an emotion preview at
 * 2, so withdrawing the preview uncovers what lies below it. One routine handle marks a running
 * preview, and StopEmotion has to end that preview before another can start. The event
 * subscriptions last from Start to OnDestroy, while the uprighting added by SetWin ends when the
 * component is disabled.
 */
#include "characters/CharacterMenuController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "characters/CharacterAnimation.h"
#include "characters/CharacterAnimationType.h"
#include "characters/CharacterAnimator.h"
#include "characters/CharacterPlayerSkinsController.h"
#include "characters/CharacterSkinController.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/physics/Rigidbody.h"
#include "progression/PlayerManager.h"
#include "progression/SkinsConfig.h"
#include "ui/Window.h"

namespace Kerfuzz::Character {

KERFUZZ_COMPONENT(CharacterMenuController);

using GameWorld::Characters::CharacterAnimation;
using GameWorld::Characters::CharacterAnimationType;
using GameWorld::Characters::CharacterAnimator;

namespace {
// The result points into the config's own list, so it holds only while that list is unchanged; an
// unknown id gives null.
template <class T>
const T* FindSkin(const std::vector<T>& list, const std::string& id) {
    auto it = std::find_if(list.begin(), list.end(), [&](const T& s) { return s.IdSkin == id; });
    return it == list.end() ? nullptr : &*it;
}
}  // namespace

void CharacterMenuController::Read(Engine::ComponentReader& r) {
    r.Field("IdleAnimation", IdleAnimation);
    r.Field("WinAnimation", WinAnimation);
    r.Ref("CharObject", CharObject);
    r.Ref("PlayerSkinController", PlayerSkinController);
    r.Ref("bodyAnimationController", bodyAnimationController);
    r.Ref("faceAnimationController", faceAnimationController);
    r.Field("emotionAnimationType", emotionAnimationType);
    r.Ref("MainPos", MainPos);
    r.Ref("SkinShopPos", SkinShopPos);
    r.Ref("SkinPos", SkinPos);
    r.Ref("BattlepassPos", BattlepassPos);
}

void CharacterMenuController::Inject(Engine::Container& c) {
    _skinsConfig = c.TryResolve<Skins::SkinsConfig>();
    _playerManager = c.TryResolve<Player::PlayerManager>();
    // Start uses the event manager without a check, unlike the skins config, which may be missing.
    _event_manager = &c.Resolve<EventManager>();
}

void CharacterMenuController::Awake() {
    // The list is taken once, so an animator added below this object later is not driven.
    _characterAnimators = gameObject().GetComponentsInChildren<CharacterAnimator>(true);
    _rigidbody = GetComponent<Engine::Rigidbody>();
    if (!CharObject) CharObject = &transform();
}

void CharacterMenuController::Start() {
    // The flag prevents a second subscription and tells OnDestroy whether there is anything to
    // undo, as there isn't when Start never ran.
    if (!_subscribed) {
        _event_manager->Subscribe<ChangePlayerSkin>(this, &CharacterMenuController::OnPlayerSkinChanged);
        _event_manager->Subscribe<UI::OnWindowChanged>(this, &CharacterMenuController::WindowChanged);
        _event_manager->Subscribe<Shop::OnOpenShopConfirmSkin>(this, &CharacterMenuController::OpenedShopConfirmSkin);
        _subscribed = true;
    }
    // The controller is passed as a parameter because a coroutine keeps copies of its parameters,
    // whereas captures would live in the lambda object, which is gone once Start returns.
    auto begin = [](CharacterMenuController* self) -> Engine::Routine {
        // Animators that started in this frame have made their base request at 0 by now, so idle
        // at 1 goes above it.
        co_await Engine::WaitForEndOfFrame{};
        self->SetIdle();
        self->SetActiveSkin();
    };
    Engine::Routines::Start(this, begin(this));
}

void CharacterMenuController::OnDisable() { Engine::UpdateDispatcher::Remove(Engine::UpdatePhase::Update, this); }

void CharacterMenuController::OnDestroy() {
    if (!_subscribed) return;
    _event_manager->Unsubscribe<ChangePlayerSkin>(this, &CharacterMenuController::OnPlayerSkinChanged);
    _event_manager->Unsubscribe<UI::OnWindowChanged>(this, &CharacterMenuController::WindowChanged);
    _event_manager->Unsubscribe<Shop::OnOpenShopConfirmSkin>(this, &CharacterMenuController::OpenedShopConfirmSkin);
    _subscribed = false;
}

void CharacterMenuController::SetAnimation(CharacterAnimationType* type) {
    if (!type) return;
    // The animator puts a first request below the others of its priority (made for callers that ask
    // every frame); the showcase asks once, so it asks twice to show the animation now: otherwise the
    // cheer would stay behind the idle request and never play.
    for (CharacterAnimator* a : _characterAnimators) {
        if (!a) continue;
        a->SetAnimation(this, type, 1.0f);
        // For a type already in the stack, the first call raises it and this one finds it on top
        // and changes nothing.
        a->SetAnimation(this, type, 1.0f);
    }
}

// Idle shares priority 1 with the win animation, so whichever was asked for last covers the other.
void CharacterMenuController::SetIdle() { SetAnimation(IdleAnimation); }

void CharacterMenuController::SetActiveCharObject(bool isActive) {
    if (isActive) {
        SetIdle();
        return;
    }
    if (CharObject) CharObject->SetPosition(HIDDEN_POSITION);
}

void CharacterMenuController::MoveTo(Engine::Transform* stage) {
    // A stage place the scene leaves unset keeps the character where it is.
    if (stage && CharObject) CharObject->SetPositionAndRotation(stage->position(), stage->rotation());
}

void CharacterMenuController::StopEmotion() {
    // Without a handle no preview is running and there is no request to withdraw.
    if (!_emotion_stop_anim) return;
    // The routine is stopped first, or it would wake later and withdraw the request of a newer
    // preview.
    Engine::Routines::Stop(_emotion_stop_anim);
    _emotion_stop_anim = {};
    for (CharacterAnimator* a : {bodyAnimationController, faceAnimationController})
        if (a) a->RemoveAnimation(this, emotionAnimationType);
}

void CharacterMenuController::SetActiveSkin() {
    StopEmotion();
    if (PlayerSkinController) PlayerSkinController->SetActiveSkin();
}

void CharacterMenuController::WindowChanged(UI::OnWindowChanged& e) {
    if (!e.Window) return;
    using UI::MainSceneWindows;
    switch (e.Window->Type()) {
        case MainSceneWindows::MainMenu:
            MoveTo(MainPos);
            SetIdle();
            SetActiveSkin();
            break;
        case MainSceneWindows::Shop:
            // The shop hides the character but still restores its skins, which also ends a
            // preview. Settings only hides it, and windows not listed here leave it untouched.
            CharTernOff();
            SetActiveSkin();
            break;
        case MainSceneWindows::Skins:
            MoveTo(SkinPos);
            SetIdle();
            SetActiveSkin();
            break;
        case MainSceneWindows::BattlePass:
            MoveTo(BattlepassPos);
            SetIdle();
            SetActiveSkin();
            break;
        case MainSceneWindows::Settings:
            CharTernOff();
            break;
        default:
            break;
    }
}

void CharacterMenuController::OpenedShopConfirmSkin() {
    // If the shop window hid the character, this move brings it back into view.
    MoveTo(SkinShopPos);
    SetIdle();
    SetActiveSkin();
}

CharacterSkinController* CharacterMenuController::BodySkin() const {
    return PlayerSkinController ? PlayerSkinController->BodyColorSkin : nullptr;
}

CharacterSkinController* CharacterMenuController::FaceSkin() const {
    return PlayerSkinController ? PlayerSkinController->FaceSkin : nullptr;
}

void CharacterMenuController::OnPlayerSkinChanged(ChangePlayerSkin& e) {
    // Goes back to the equipped set first, so that what an earlier preview put on doesn't stay
    // beside the new choice.
    SetActiveSkin();
    if (!_skinsConfig) return;
    switch (_skinsConfig->GetSkinType(e.SkinId)) {
        case Skins::SkinType::BaseColor:
            if (const auto* s = FindSkin(_skinsConfig->BodyColorSkins, e.SkinId); s && BodySkin())
                BodySkin()->SetSkin(s->CharacterSkin);
            break;
        case Skins::SkinType::Face:
            if (const auto* s = FindSkin(_skinsConfig->FaceSkins, e.SkinId); s && FaceSkin()) FaceSkin()->SetSkin(s->CharacterSkin);
            break;
        case Skins::SkinType::Emotion: {
            // A preview has to end before the clips are swapped below: RemoveAnimation finds a
            // request through the animator's list, so the old one could no longer be found and
            // would stay on top. SetActiveSkin has already seen to this, so the call normally
            // finds nothing to do.
            StopEmotion();
            const auto* emotion = FindSkin(_skinsConfig->EmotionSkins, e.SkinId);
            if (!emotion) break;
            CharacterAnimation* body = CharacterAnimation::Find(emotion->EmotionBodyAnim);
            CharacterAnimation* face = CharacterAnimation::Find(emotion->EmotionFaceAnim);
            // Without its body clip there is nothing to preview (and no length to wait for).
            if (!body) {
                Engine::Log::Warning("Emotion {0}: no clip {1}; no preview", e.SkinId, emotion->EmotionBodyAnim);
                break;
            }
            // Leaves the animator with at most one clip of the emotion type. FindAnimation returns
            // the first match, so an old clip left in the list would be played in place of the new
            // one.
            auto replace = [this](CharacterAnimator* animator, CharacterAnimation* clip) {
                if (!animator) return;
                auto& list = animator->animations;
                list.erase(std::remove_if(list.begin(), list.end(),
                                          [this](const CharacterAnimation* a) { return a && a->type == emotionAnimationType; }),
                           list.end());
                if (clip) list.push_back(clip);
            };
            replace(bodyAnimationController, body);
            replace(faceAnimationController, face);
            // Priority 2 is above this controller's other requests, so asking once shows the
            // emotion as long as nobody else asks at 2 or more.
            if (bodyAnimationController) bodyAnimationController->SetAnimation(this, emotionAnimationType, 2.0f, body->slice.duration);
            // Without a face clip the list no longer holds the emotion type, and asking for it
            // would only log an error.
            if (faceAnimationController && face)
                faceAnimationController->SetAnimation(this, emotionAnimationType, 2.0f, face->slice.duration);
            // The body clip sets the length for both animators: with a body of 2 seconds and a
            // face of 3, the face is withdrawn after 2 as well.
            auto stop = [](CharacterMenuController* self, float seconds) -> Engine::Routine {
                co_await Engine::NextFrame();
                co_await Engine::WaitForSeconds{seconds};
                // The handle is cleared because the routine is ending by itself, so StopEmotion
                // has nothing left to stop.
                self->_emotion_stop_anim = {};
                for (CharacterAnimator* a : {self->bodyAnimationController, self->faceAnimationController})
                    if (a) a->RemoveAnimation(self, self->emotionAnimationType);
            };
            _emotion_stop_anim = Engine::Routines::Start(this, stop(this, body->slice.duration));
            break;
        }
        default:
            break;
    }
}

void CharacterMenuController::SetWin() {
    if (_rigidbody) {
        // The body has to stop being kinematic before the push, since forces do not move a
        // kinematic body.
        _rigidbody->SetUseGravity(true);
        _rigidbody->SetIsKinematic(false);
        _rigidbody->WakeUp();
        _rigidbody->AddForce(_jumpVelocity, Engine::ForceMode::VelocityChange);
    }
    SetAnimation(WinAnimation);
    // Registered under `this`, the key by which OnDisable removes it again.
    Engine::UpdateDispatcher::Add(Engine::UpdatePhase::Update, this, [this] { Uprighting(); });
}

void CharacterMenuController::Uprighting() {
    if (!_rigidbody) return;
    // The same uprighting torque the movement applies: tip the up axis ahead by the spin, pull it upright.
    const glm::vec3 w = _rigidbody->angularVelocity();
    const float speed = glm::length(w);
    // Without spin there is no axis to divide out, so no torque is applied either.
    if (speed < 1e-6f) return;
    // A spin of 2 radians per second gives 2 * 57.3 * 0.3 / 2, about 17 degrees of lead.
    const float degrees = speed * 57.29578f * _stability / _stabilitySpeed;
    const glm::quat turn = glm::angleAxis(glm::radians(degrees), w / speed);
    const glm::vec3 predictedUp = turn * (_rigidbody->rotation() * glm::vec3(0, 1, 0));
    // The cross product points along the axis that turns the predicted up towards the world's, and
    // its length is the sine of the tilt. At 30 degrees that is 0.5 * 2 * 2 = 2, and upright it is
    // 0.
    const glm::vec3 torque = glm::cross(predictedUp, glm::vec3(0, 1, 0)) * _stabilitySpeed * _stabilitySpeed;
    _rigidbody->AddTorque(torque);
}

}  // namespace Kerfuzz::Character
