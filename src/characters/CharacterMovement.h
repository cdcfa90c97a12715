#pragma once
// Moves one character: a rigid body with a capsule. Controllers write moveDirection and call
// Jump/Emotion; on the ground and upright the horizontal velocity is eased towards the stick, in the
// air, fallen over or knocked out the simulation moves the body and only an uprighting torque helps.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "characters/CharacterAnimationType.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/RaycastHit.h"
#include "engine/routines/Routines.h"

class EventManager;
class IPlatform;

namespace Engine {
class CapsuleCollider;
class Rigidbody;
class Transform;
}  // namespace Engine

namespace GameWorld::Characters {
class CharacterAnimator;
}

namespace Kerfuzz::Level {
class LevelManager;
}

namespace Kerfuzz::Character {

struct StunCharacters;
class CharacterMovementSystem;

class CharacterMovement final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(CharacterMovement)
    using AnimationType = GameWorld::Characters::CharacterAnimationType;

    /// Reference tuning of the character templates (assets/configs/CharacterMovementSettings.json),
    /// bound with the game's configuration. The templates carry their own copies of these values.
    struct Settings {
        float maxSpeed = 0.0f;
        float dashSpeed = 1.0f;
        float stability = 0.3f;
        float stabilitySpeed = 2.0f;
        float knockoutThreshold = 8.0f;
        float knockoutDuration = 0.5f;
        float fallKnockoutDuration = 0.2f;
        float jumpKnockoutDuration = 0.1f;
        float dashKnockoutDuration = 0.3f;
        float hitParticleSpawnTreshold = 3.0f;
        glm::vec3 jumpVelocity{0.0f, 20.0f, 0.0f};
    };

    /// Desired direction, written by the controller every frame: world space, y ignored, length 0..1
    /// (longer vectors are cut to 1).
    glm::vec3 moveDirection{0.0f};

    // Editor-set tuning.
    float maxSpeed = 0.0f;                  ///< ground speed at full stick, units/s
    float dashSpeed = 1.0f;                 ///< speed of the dive, units/s
    float stability = 0.3f;                 ///< look-ahead of the uprighting torque
    float stabilitySpeed = 2.0f;            ///< gain of the uprighting torque
    float knockoutThreshold = 8.0f;         ///< velocity change of one contact (units/s) that knocks out
    float knockoutDuration = 0.5f;          ///< hit knockout and stun, s (replaced at level start)
    float fallKnockoutDuration = 0.2f;      ///< knockout after a contact while fallen over, s (replaced at level start)
    float jumpKnockoutDuration = 0.1f;      ///< steering lock after a jump, s
    float dashKnockoutDuration = 0.3f;      ///< length of the dive, s
    float hitParticleSpawnTreshold = 3.0f;  ///< velocity change of one contact that plays the hit
    glm::vec3 jumpVelocity{0.0f, 20.0f, 0.0f};  ///< velocity change of a jump, units/s

    std::vector<AnimationType*> idleStartAnimations;  ///< one is posed while the level loads
    AnimationType* idleAnimation = nullptr;
    AnimationType* walkAnimation = nullptr;
    AnimationType* runAnimation = nullptr;
    AnimationType* jumpStartAnimation = nullptr;
    AnimationType* jumpLoopAnimation = nullptr;
    AnimationType* jumpEndAnimation = nullptr;
    AnimationType* deshAnimation = nullptr;
    AnimationType* hitAnimation = nullptr;
    AnimationType* fallenAnimation = nullptr;
    AnimationType* emotionAnimation = nullptr;

    /// Last ground probe (CharacterMovementSystem); a miss has a null collider and a zero normal.
    Engine::RaycastHit spherecastHitInfo;
    Engine::CapsuleCollider* capsuleCollider = nullptr;

    // State.
    Engine::Rigidbody* rb = nullptr;
    std::vector<GameWorld::Characters::CharacterAnimator*> characterAnimators;
    IPlatform* platform = nullptr;   ///< the platform under the feet, as last found
    float knockoutEndTime = 0.0f;    ///< game time; no steering before it
    bool isStanding = false;         ///< upright this frame
    bool isGrounded = false;         ///< the last probe found ground
    bool isInJump = false;           ///< jumped and not landed yet
    bool isDashing = false;          ///< the dive is running
    AnimationType* startAnim = nullptr;
    Engine::Transform* cachedTransform = nullptr;

    static constexpr float kUprightAngle = 30.0f;  ///< degrees between the body's up and world up
    static constexpr float kStepRate = 12.0f;      ///< velocity budget (units/s^2) and turning rate
    static constexpr float kStunForce = 100.0f;

    bool IsInJump() const { return isInJump; }
    bool IsDashing() const { return isDashing; }
    bool IsGrounded() const { return isGrounded; }
    bool IsStanding() const { return isStanding; }
    bool OnMovedPlatform() const { return _on_moved_platform; }

    /// Jump when upright on the ground; dive when already jumping.
    void Jump();
    /// Plays the emotion once when idle-capable (upright, grounded, not jumping or knocked out).
    void Emotion();
    /// Knocked out until at least now + knockoutDuration.
    void Stun();
    void ForceStopEmotion();
    /// Forwards to every animator of the character, with this component as the requester.
    void SetAnimation(AnimationType* type, float priority);
    void RemoveAnimation(AnimationType* type);

    void Inject(Engine::Container& c) override;
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnCollisionEnter(const Engine::Collision& collision) override;
    void Read(Engine::ComponentReader& reader) override;

    void OnLevelLoad();
    void OnLevelStart();
    void OnLevelFinish();
    void OnStunTriggered(const StunCharacters& stun);

private:
    friend class CharacterMovementSystem;
    void SetIsGrounded(bool value) { isGrounded = value; }
    bool UprightNow() const;
    void SolveYStability();
    IPlatform* FindPlatform() const;
    void PlaySound(const char* name);
    Engine::Routine Dash();
    Engine::Routine EndEmotion();

    EventManager* _event_manager = nullptr;
    Kerfuzz::Level::LevelManager* _level_manager = nullptr;
    CharacterMovementSystem* _movement_system = nullptr;
    bool _on_moved_platform = false;
    bool _is_player = false;
    Engine::RoutineId _end_emotion_anim;
    bool _emotionRequested = false;  // the emotion animation was asked for and not yet withdrawn
    uint64_t _groundColliderId = 0;  // the probe's collider, checked alive before use
    bool _stunSubscribed = false;
    bool _subscribed = false;
    bool _ready = false;  // has its body and capsule
};

void from_json(const nlohmann::json& j, CharacterMovement::Settings& s);

}  // namespace Kerfuzz::Character
