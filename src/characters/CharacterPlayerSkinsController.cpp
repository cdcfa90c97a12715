/*
 * Looks up the worn body, face and emotion ids in the skins catalogue and applies them, the first
 * two through the part controllers and the emotion by swapping entries in the two animators'
 * lists. Awake must run before the parts' own Start, which reads the random flags cleared here and
 * would otherwise put a random look over the equipped one. When IsSetActive is false, Start
 * applies nothing and SetActiveSkin has to be called from elsewhere.
 */
#include "characters/CharacterPlayerSkinsController.h"

#include <algorithm>

#include "characters/CharacterAnimator.h"
#include "characters/CharacterSkinController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"
#include "progression/PlayerManager.h"
#include "progression/PlayerSaveData.h"
#include "progression/SkinsConfig.h"

namespace Kerfuzz::Character {

KERFUZZ_COMPONENT(CharacterPlayerSkinsController);

using GameWorld::Characters::CharacterAnimation;
using GameWorld::Characters::CharacterAnimator;

namespace {
// Returns the first entry with this id, or null. The pointer leads into the list itself, so it is
// valid only while the list stays unchanged.
template <class T>
const T* FindSkin(const std::vector<T>& list, const std::string& id) {
    auto it = std::find_if(list.begin(), list.end(), [&](const T& s) { return s.IdSkin == id; });
    return it == list.end() ? nullptr : &*it;
}

// Removes every animation of the given type before adding the named one, so repeated calls don't
// pile up emotions. Null entries stay in the list, and when the name isn't found nothing is added
// in place of the removed ones.
void ReplaceEmotion(CharacterAnimator* animator, GameWorld::Characters::CharacterAnimationType* type, const std::string& name) {
    if (!animator) return;
    auto& list = animator->animations;
    list.erase(std::remove_if(list.begin(), list.end(), [type](const CharacterAnimation* a) { return a && a->type == type; }),
               list.end());
    if (CharacterAnimation* a = CharacterAnimation::Find(name)) list.push_back(a);
}
}  // namespace

void CharacterPlayerSkinsController::Inject(Engine::Container& c) {
    _skinsConfig = c.TryResolve<Skins::SkinsConfig>();
    _playerManager = c.TryResolve<Player::PlayerManager>();
}

void CharacterPlayerSkinsController::Awake() {
    for (CharacterSkinController* part : {BodyColorSkin, FaceSkin})
        if (part) {
            part->setRandom = false;
            part->randomColorMask = false;
        }
}

void CharacterPlayerSkinsController::Start() {
    if (IsSetActive) SetActiveSkin();
}

void CharacterPlayerSkinsController::SetActiveSkin() {
    const Save::PlayerSkin* worn = _playerManager ? _playerManager->PlayerSkins() : nullptr;
    if (!_skinsConfig || !worn) {
        Engine::Log::Error("CharacterPlayerSkinsController on {0}: no skins catalogue or player profile", gameObject().Path());
        return;
    }
    // Body and face are handled independently: an unknown id is logged and leaves that part as it
    // was, while the next one is still applied.
    if (const auto* body = FindSkin(_skinsConfig->BodyColorSkins, worn->BodyColorSkin)) {
        if (BodyColorSkin) BodyColorSkin->SetSkin(body->CharacterSkin);
    } else {
        Engine::Log::Error("Skin {0} for body isn't find!!!", worn->BodyColorSkin);
    }
    if (const auto* face = FindSkin(_skinsConfig->FaceSkins, worn->FaceSkin)) {
        if (FaceSkin) FaceSkin->SetSkin(face->CharacterSkin);
    } else {
        Engine::Log::Error("Skin {0} for face isn't find!!!", worn->FaceSkin);
    }
    const auto* emotion = FindSkin(_skinsConfig->EmotionSkins, worn->EmotionSkin);
    // An unknown emotion id ends here without a log entry, and both animators keep the animations
    // they had.
    if (!emotion) return;
    ReplaceEmotion(bodyAnimationController, emotionAnimationType, emotion->EmotionBodyAnim);
    ReplaceEmotion(faceAnimationController, emotionAnimationType, emotion->EmotionFaceAnim);
}

void CharacterPlayerSkinsController::Read(Engine::ComponentReader& r) {
    r.Ref("BodyColorSkin", BodyColorSkin);
    r.Ref("FaceSkin", FaceSkin);
    r.Ref("bodyAnimationController", bodyAnimationController);
    r.Ref("faceAnimationController", faceAnimationController);
    r.Field("emotionAnimationType", emotionAnimationType);
    r.Field("IsSetActive", IsSetActive);
}

}  // namespace Kerfuzz::Character
