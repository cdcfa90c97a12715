#pragma once
// Dresses the player's character in the equipped body colour, face and emotion.
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Kerfuzz::Skins {
class SkinsConfig;
}
namespace Kerfuzz::Player {
class PlayerManager;
}
namespace GameWorld::Characters {
class CharacterAnimator;
class CharacterAnimationType;
}  // namespace GameWorld::Characters

namespace Kerfuzz::Character {

class CharacterSkinController;

class CharacterPlayerSkinsController : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(CharacterPlayerSkinsController)

    CharacterSkinController* BodyColorSkin = nullptr;
    CharacterSkinController* FaceSkin = nullptr;
    GameWorld::Characters::CharacterAnimator* bodyAnimationController = nullptr;
    GameWorld::Characters::CharacterAnimator* faceAnimationController = nullptr;
    GameWorld::Characters::CharacterAnimationType* emotionAnimationType = nullptr;
    bool IsSetActive = true;
    Skins::SkinsConfig* _skinsConfig = nullptr;
    Player::PlayerManager* _playerManager = nullptr;

    /// Applies the player's equipped body, face and emotion skins.
    void SetActiveSkin();

    void Inject(Engine::Container& c) override;
    void Awake() override;
    void Start() override;
    void Read(Engine::ComponentReader& r) override;
};

}  // namespace Kerfuzz::Character
