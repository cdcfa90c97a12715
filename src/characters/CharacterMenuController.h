#pragma once
// The player's character as the menus show it: moved to a stage place for the open window (out of
// sight for the shop and settings), idling in the equipped skins, previewing a newly chosen skin at
// once (an emotion plays once), and cheering with a jump in the session-win scene.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/routines/Routines.h"

class EventManager;
namespace Engine {
class Rigidbody;
}
namespace GameWorld::Characters {
class CharacterAnimator;
class CharacterAnimationType;
}  // namespace GameWorld::Characters
namespace Kerfuzz::Skins {
class SkinsConfig;
}
namespace Kerfuzz::Player {
class PlayerManager;
}
namespace Kerfuzz::UI {
struct OnWindowChanged;
}
namespace Kerfuzz::Character {
struct ChangePlayerSkin;
class CharacterPlayerSkinsController;
class CharacterSkinController;
}  // namespace Kerfuzz::Character

namespace Kerfuzz::Character {

class CharacterMenuController : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(CharacterMenuController)
    /// Where a hidden character goes (it stays switched on, so its animators keep their state).
    static constexpr glm::vec3 HIDDEN_POSITION{0.0f, -1000.0f, 0.0f};

    GameWorld::Characters::CharacterAnimationType* IdleAnimation = nullptr;
    GameWorld::Characters::CharacterAnimationType* WinAnimation = nullptr;
    Engine::Transform* CharObject = nullptr;
    CharacterPlayerSkinsController* PlayerSkinController = nullptr;
    GameWorld::Characters::CharacterAnimator* bodyAnimationController = nullptr;
    GameWorld::Characters::CharacterAnimator* faceAnimationController = nullptr;
    GameWorld::Characters::CharacterAnimationType* emotionAnimationType = nullptr;
    Engine::Transform* MainPos = nullptr;
    Engine::Transform* SkinShopPos = nullptr;
    Engine::Transform* SkinPos = nullptr;
    Engine::Transform* BattlepassPos = nullptr;

    void Read(Engine::ComponentReader& r) override;
    void Inject(Engine::Container& c) override;
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    void SetIdle();
    /// The cheer: a jump under gravity, the win animation, and uprighting every frame after.
    void SetWin();
    /// False hides the character; true only asks for idle.
    void SetActiveCharObject(bool isActive);
    void CharTernOff() { SetActiveCharObject(false); }
    /// The equipped skins again, ending an emotion preview.
    void SetActiveSkin();
    bool IsPreviewingEmotion() const { return static_cast<bool>(_emotion_stop_anim); }

    void WindowChanged(UI::OnWindowChanged& e);
    void OnPlayerSkinChanged(ChangePlayerSkin& e);
    void OpenedShopConfirmSkin();

private:
    void SetAnimation(GameWorld::Characters::CharacterAnimationType* type);
    void MoveTo(Engine::Transform* stage);
    void StopEmotion();
    void Uprighting();
    CharacterSkinController* BodySkin() const;
    CharacterSkinController* FaceSkin() const;

    Skins::SkinsConfig* _skinsConfig = nullptr;
    Player::PlayerManager* _playerManager = nullptr;
    EventManager* _event_manager = nullptr;
    std::vector<GameWorld::Characters::CharacterAnimator*> _characterAnimators;
    Engine::Rigidbody* _rigidbody = nullptr;
    float _stability = 0.3f;
    float _stabilitySpeed = 2.0f;
    glm::vec3 _jumpVelocity{0.0f, 3.75f, 0.0f};
    Engine::RoutineId _emotion_stop_anim;
    bool _subscribed = false;
};

}  // namespace Kerfuzz::Character
