/*
 * Drives one character's rigidbody: Update steers it, keeps it upright and picks its animation,
 * while jumps, dives, emotions, collisions and stuns change the state Update reads. They share
 * knockoutEndTime: until it passes, Update doesn't steer, and Jump and Emotion are refused.
 * Movement animations are requested at priority 1, emotions and the start animation at 2, so those
 * cover movement until withdrawn. The body is kinematic from Awake until the level starts, and
 * again from each level load.
 */
#include "characters/CharacterMovement.h"

#include <algorithm>
#include <glm/gtx/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <string>

#include "characters/CharacterAnimator.h"
#include "characters/CharacterMovementSystem.h"
#include "characters/CharacterPlayer.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/LevelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/JsonFields.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "levels/IPlatform.h"

namespace Kerfuzz::Character {

KERFUZZ_COMPONENT(CharacterMovement);

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

// Steps at most maxDelta and never past the target: from (0, 0, 0) towards (3, 0, 4) with a limit
// of 1 gives (0.6, 0, 0.8). The length test also keeps the division away from zero.
glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxDelta) {
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    if (len <= maxDelta || len == 0.0f) return to;
    return from + d / len * maxDelta;
}

}  // namespace

void CharacterMovement::Inject(Engine::Container& c) {
    // Each of these may be missing, so every use checks for null.
    _event_manager = c.TryResolve<EventManager>();
    _level_manager = c.TryResolve<Kerfuzz::Level::LevelManager>();
    _movement_system = c.TryResolve<CharacterMovementSystem>();
}

void CharacterMovement::Awake() {
    capsuleCollider = GetComponent<Engine::CapsuleCollider>();
    rb = GetComponent<Engine::Rigidbody>();
    // Settled once here; the methods that move the body return early when it is false.
    _ready = capsuleCollider && rb;
    if (!_ready)
        Engine::Log::Error("CharacterMovement on '{0}' needs a Rigidbody and a CapsuleCollider on the same object; it stays still",
                           gameObject().Path());
    if (rb) rb->SetIsKinematic(true);  // stays put until the level starts
    characterAnimators = gameObject().GetComponentsInChildren<GameWorld::Characters::CharacterAnimator>(true);
    cachedTransform = &transform();
    if (_event_manager) {
        _event_manager->Subscribe<Event::StartLevel>(this, &CharacterMovement::OnLevelStart);
        _event_manager->Subscribe<Event::FinishLevel>(this, &CharacterMovement::OnLevelFinish);
        _event_manager->Subscribe<Event::LevelLoad>(this, &CharacterMovement::OnLevelLoad);
        _subscribed = true;
    }
    _is_player = GetComponent<CharacterPlayer>() != nullptr;
    if (_movement_system) _movement_system->AddCharacter(this);
}

void CharacterMovement::OnDisable() {
    // The dive and emotion routines end with the component; their flags must not outlive them.
    isDashing = false;
    _end_emotion_anim = {};
}

void CharacterMovement::OnDestroy() {
    if (_event_manager) {
        if (_subscribed) {
            _event_manager->Unsubscribe<Event::StartLevel>(this, &CharacterMovement::OnLevelStart);
            _event_manager->Unsubscribe<Event::FinishLevel>(this, &CharacterMovement::OnLevelFinish);
            _event_manager->Unsubscribe<Event::LevelLoad>(this, &CharacterMovement::OnLevelLoad);
        }
        // The stun subscription has its own flag because it is made at level start and dropped at
        // level finish, apart from the other three.
        if (_stunSubscribed) _event_manager->Unsubscribe<StunCharacters>(this, &CharacterMovement::OnStunTriggered);
    }
    _subscribed = _stunSubscribed = false;
    if (_movement_system) _movement_system->RemoveCharacter(this);
}

// ---- per frame -------------------------------------------------------------------------------

bool CharacterMovement::UprightNow() const {
    const glm::vec3 up = cachedTransform->up();
    // Rounding can push the dot product slightly above 1, where acos gives NaN and an upright
    // character would count as fallen; the clamp prevents that.
    const float angle = glm::degrees(std::acos(std::clamp(glm::dot(up, kUp), -1.0f, 1.0f)));
    return angle < kUprightAngle;
}

IPlatform* CharacterMovement::FindPlatform() const {
    Engine::Collider* ground = spherecastHitInfo.collider;
    // The collider may have been destroyed since it was found, so its id is checked before the
    // pointer is followed.
    if (!isGrounded || !ground || !Engine::World::Get().IsAlive(_groundColliderId)) return nullptr;
    return ground->gameObject().GetComponentInParent<IPlatform>();
}

// Used both to hold a standing character straight and to raise a fallen one.
void CharacterMovement::SolveYStability() {
    const glm::vec3 w = rb->angularVelocity();
    const float spin = glm::length(w);
    glm::vec3 predictedUp = cachedTransform->up();
    if (spin > 0) {
        // Where the up axis will be shortly, so the torque brakes before it overshoots.
        const float angle = glm::radians(spin * 57.29578f * stability / stabilitySpeed);
        // The degree conversions cancel out, leaving spin * stability / stabilitySpeed in radians.
        // A spin of 2 with 0.3 and 2 tips the axis ahead by 0.3, about 17 degrees.
        predictedUp = glm::angleAxis(angle, w / spin) * predictedUp;
    }
    // The torque grows with the sine of the tilt and vanishes when the predicted axis is upright.
    rb->AddTorque(glm::cross(predictedUp, kUp) * stabilitySpeed * stabilitySpeed, Engine::ForceMode::Force);
}

void CharacterMovement::Update() {
    const float dt = Engine::Time::deltaTime();
    // With no time passed, as when the game is paused, there is nothing to step.
    if (dt <= 0 || !_ready) return;
    isStanding = UprightNow();
    // Serves both as the largest velocity change this frame and as the fraction of the turn, which
    // is why the turn caps it at 1.
    const float step = kStepRate * dt;
    const glm::vec3 position = cachedTransform->position();

    // A knocked out character isn't steered and asks for no animation. It is only carried along by
    // a platform it lies on; elsewhere its velocity is left to the physics.
    if (Engine::Time::time() < knockoutEndTime) {
        if (!isGrounded) return;
        platform = FindPlatform();
        if (platform) rb->SetVelocity(MoveTowards(rb->velocity(), platform->GetPointVelocity(position), step));
        return;
    }

    glm::vec3 d = moveDirection;
    // Only longer input is cut to length 1, so a light push stays slow: (0.3, 0, 0.4) has length
    // 0.5 and asks for half of maxSpeed.
    if (glm::dot(d, d) > 1.0f) d = glm::normalize(d);
    const glm::vec3 v = rb->velocity();
    if (isInJump && isStanding) SetAnimation(jumpLoopAnimation, 1);

    if (isGrounded && isStanding) {
        // The target takes over the current vertical speed, so that steering doesn't work against
        // gravity.
        glm::vec3 target(d.x * maxSpeed, v.y, d.z * maxSpeed);
        platform = FindPlatform();
        _on_moved_platform = platform != nullptr;
        if (platform) target += platform->GetPointVelocity(position);
        rb->SetVelocity(MoveTowards(v, target, step));
        // The spin is cleared before the torque is worked out, so the torque answers to the
        // present tilt alone.
        rb->SetAngularVelocity(glm::vec3(0.0f));
        SolveYStability();

        glm::vec3 wanted(d.x, 0.0f, d.z);
        // This compares the squared length, so input shorter than about 0.03 keeps the facing,
        // flattened to the ground plane.
        if (glm::dot(d, d) <= 0.001f) {
            wanted = cachedTransform->forward();
            wanted.y = 0.0f;
        }
        const glm::quat look = Engine::LookRotation(wanted, kUp);
        cachedTransform->SetRotation(glm::slerp(cachedTransform->rotation(), look, std::min(step, 1.0f)));

        const float m = glm::length(d);
        // Below 0.1 the character idles, from 0.1 it walks and from 0.3 it runs. An emotion goes
        // on while it idles and ends once it walks.
        if (m < 0.1f) {
            SetAnimation(idleAnimation, 1);
        } else {
            ForceStopEmotion();
            SetAnimation(m < 0.3f ? walkAnimation : runAnimation, 1);
        }
        return;
    }
    if (isGrounded) SolveYStability();  // fallen over on the ground: get back up
    // Upright here means in the air, where nothing steers the character. A dive tips the body over
    // on purpose, so it must not be taken for a fall.
    if (isStanding || isDashing) return;
    ForceStopEmotion();
    SetAnimation(fallenAnimation, 1);
}

// ---- contacts --------------------------------------------------------------------------------

void CharacterMovement::OnCollisionEnter(const Engine::Collision& collision) {
    if (!_ready) return;
    // Impulse over mass is the change in speed, so the thresholds work the same for light and
    // heavy bodies: 300 on a mass of 60 gives 5.
    const float k = glm::length(collision.impulse) / rb->mass();
    const float now = Engine::Time::time();
    // Taking the later time keeps a new, shorter knockout from cutting a longer one short.
    if (k > knockoutThreshold) knockoutEndTime = std::max(knockoutEndTime, now + knockoutDuration);
    if (k > hitParticleSpawnTreshold) {
        PlaySound("voice");
        PlaySound("bodyFall");
        ForceStopEmotion();
        SetAnimation(hitAnimation, 1);
    }
    // Measured afresh, because isStanding dates from the last Update and the hit may have tipped
    // the body since.
    if (UprightNow()) {
        // Jump clears isGrounded, so a bump in the air doesn't count as a landing.
        if (isInJump && isGrounded) {  // landed
            isInJump = false;
            SetAnimation(jumpEndAnimation, 1);
        }
    } else {
        // Each new contact while toppled renews the knockout and takes off 30 percent of the
        // speed: 10 becomes 7, then 4.9.
        knockoutEndTime = std::max(knockoutEndTime, now + fallKnockoutDuration);
        rb->SetVelocity(rb->velocity() * 0.7f);
    }
}

// ---- commands --------------------------------------------------------------------------------

void CharacterMovement::Jump() {
    if (!_ready || Engine::Time::time() < knockoutEndTime) return;
    // A second press in the air turns the jump into a dive.
    if (isInJump || isDashing) {
        Engine::Routines::Start(this, Dash());
        return;
    }
    if (!isStanding || !isGrounded) return;
    // This short knockout keeps Update from steering the take-off or asking for another animation,
    // and holds back the dive until it has passed. A plain assignment is enough, since any earlier
    // knockout is already over.
    knockoutEndTime = Engine::Time::time() + jumpKnockoutDuration;
    rb->AddForce(jumpVelocity, Engine::ForceMode::VelocityChange);
    ForceStopEmotion();
    SetAnimation(jumpStartAnimation, 1);
    // Cleared at once, so the next Update doesn't treat the character as still standing on the
    // ground.
    isGrounded = false;
    isInJump = true;
    PlaySound("jump");
}

Engine::Routine CharacterMovement::Dash() {
    // A press during a running dive ends here, because the dive has already cleared isInJump.
    if (!isInJump || !isStanding) co_return;
    isInJump = false;
    isDashing = true;
    knockoutEndTime = Engine::Time::time() + dashKnockoutDuration;
    // Replaces the whole velocity, so the rise or fall of the jump is dropped too.
    rb->SetVelocity(glm::normalize(cachedTransform->forward()) * dashSpeed);
    SetAnimation(deshAnimation, 1);
    // Pitch face down: the current rotation followed by a quarter turn about the local x axis.
    const glm::quat target = cachedTransform->rotation() * glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
    co_await Engine::NextFrame();
    // The dive ends when its time is up or it touches ground, whichever comes first.
    while (Engine::Time::time() < knockoutEndTime && !isGrounded) {
        const float t = std::min(kStepRate * Engine::Time::deltaTime(), 1.0f);
        cachedTransform->SetRotation(glm::slerp(cachedTransform->rotation(), target, t));
        co_await Engine::NextFrame();
    }
    isDashing = false;
}

void CharacterMovement::Emotion() {
    if (!_ready || Engine::Time::time() < knockoutEndTime || isInJump || !isStanding || !isGrounded) return;
    // Ends the previous emotion first, or its routine would withdraw the new one too early.
    ForceStopEmotion();
    SetAnimation(emotionAnimation, 2);
    _emotionRequested = true;
    _end_emotion_anim = Engine::Routines::Start(this, EndEmotion());
}

Engine::Routine CharacterMovement::EndEmotion() {
    co_await Engine::NextFrame();
    // By now the first animator shows the emotion: wait for as long as it lasts.
    float seconds = 0.0f;
    if (!characterAnimators.empty())
        if (const auto* shown = characterAnimators.front()->CurrentAnimation(); shown && shown->animation)
            seconds = shown->animation->slice.duration;
    // With no animator, or nothing shown, the wait is 0 seconds and the request is withdrawn
    // straight away.
    co_await Engine::WaitForSeconds{seconds};
    _end_emotion_anim = {};
    _emotionRequested = false;
    RemoveAnimation(emotionAnimation);
}

void CharacterMovement::ForceStopEmotion() {
    // The handle and the flag are separate: OnDisable clears only the handle, so a request left in
    // the stack can still be withdrawn through the flag.
    if (_end_emotion_anim) {
        Engine::Routines::Stop(_end_emotion_anim);
        _end_emotion_anim = {};
    }
    // Asked every frame a character runs: nothing to withdraw unless an emotion was shown.
    if (!_emotionRequested) return;
    _emotionRequested = false;
    RemoveAnimation(emotionAnimation);
}

// Extends a knockout that is already running but never shortens it.
void CharacterMovement::Stun() { knockoutEndTime = std::max(knockoutEndTime, Engine::Time::time() + knockoutDuration); }

void CharacterMovement::SetAnimation(AnimationType* type, float priority) {
    if (!type) return;  // this character's template names no animation for it
    // Passing `this` as the setter keeps these requests apart from those other systems make on the
    // same animators.
    for (auto* animator : characterAnimators) animator->SetAnimation(this, type, priority);
}

void CharacterMovement::RemoveAnimation(AnimationType* type) {
    if (!type) return;
    for (auto* animator : characterAnimators) animator->RemoveAnimation(this, type);
}

void CharacterMovement::PlaySound(const char* name) {
    if (!_event_manager) return;
    Game_PlaySound sound;
    sound.Name = std::string(name);
    sound.Parrent = &gameObject();
    sound.MaxPriority = _is_player;
    _event_manager->Send(sound);
}

// ---- level events ----------------------------------------------------------------------------

void CharacterMovement::OnLevelLoad() {
    if (rb) rb->SetIsKinematic(true);
    if (idleStartAnimations.empty()) return;
    startAnim = idleStartAnimations[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(idleStartAnimations.size())))];
    // At priority 2 it stays above the idle requests Update goes on making, until OnLevelStart
    // withdraws it.
    SetAnimation(startAnim, 2);
}

void CharacterMovement::OnLevelStart() {
    if (rb) rb->SetIsKinematic(false);
    if (_level_manager)
        if (const auto* info = _level_manager->GetCurLevelInfo()) {
            // The level's values replace those read from the component data.
            knockoutDuration = info->CharactersSettings.KnockoutDuration;
            fallKnockoutDuration = info->CharactersSettings.FallKnockoutDuration;
        }
    // When no start animation was picked this is null, which RemoveAnimation ignores.
    RemoveAnimation(startAnim);
    if (_event_manager && !_stunSubscribed) {
        _event_manager->Subscribe<StunCharacters>(this, &CharacterMovement::OnStunTriggered);
        _stunSubscribed = true;
    }
}

void CharacterMovement::OnLevelFinish() {
    // After the finish, stuns no longer reach the character. The body stays free to move, as only
    // the next level load makes it kinematic.
    if (_event_manager && _stunSubscribed) _event_manager->Unsubscribe<StunCharacters>(this, &CharacterMovement::OnStunTriggered);
    _stunSubscribed = false;
}

void CharacterMovement::OnStunTriggered(const StunCharacters& stun) {
    if (!_ready || glm::distance(cachedTransform->position(), stun.Position) > stun.Radius) return;
    rb->AddExplosionForce(kStunForce, stun.Position, stun.Radius, 1.0f, Engine::ForceMode::Impulse);
    // The knockout also keeps Update from braking the push just given.
    Stun();
}

// ---- data ------------------------------------------------------------------------------------

void CharacterMovement::Read(Engine::ComponentReader& reader) {
    reader.Field("maxSpeed", maxSpeed);
    reader.Field("dashSpeed", dashSpeed);
    reader.Field("stability", stability);
    reader.Field("stabilitySpeed", stabilitySpeed);
    reader.Field("knockoutThreshold", knockoutThreshold);
    reader.Field("knockoutDuration", knockoutDuration);
    reader.Field("fallKnockoutDuration", fallKnockoutDuration);
    reader.Field("jumpKnockoutDuration", jumpKnockoutDuration);
    reader.Field("dashKnockoutDuration", dashKnockoutDuration);
    reader.Field("hitParticleSpawnTreshold", hitParticleSpawnTreshold);
    reader.Field("jumpVelocity", jumpVelocity);
    reader.Field("idleStartAnimations", idleStartAnimations);
    // An empty or null name reads as no type. Dropping those lets OnLevelLoad pick any entry
    // without a check.
    std::erase(idleStartAnimations, nullptr);
    reader.Field("idleAnimation", idleAnimation);
    reader.Field("walkAnimation", walkAnimation);
    reader.Field("runAnimation", runAnimation);
    reader.Field("jumpStartAnimation", jumpStartAnimation);
    reader.Field("jumpLoopAnimation", jumpLoopAnimation);
    reader.Field("jumpEndAnimation", jumpEndAnimation);
    reader.Field("deshAnimation", deshAnimation);
    reader.Field("hitAnimation", hitAnimation);
    reader.Field("fallenAnimation", fallenAnimation);
    reader.Field("emotionAnimation", emotionAnimation);
}

// Takes the same tuning keys as Read but none of the animations, so a new tuning value has to be
// added in both places to be readable from both.
void from_json(const nlohmann::json& j, CharacterMovement::Settings& s) {
    Engine::JsonReadField(j, "maxSpeed", s.maxSpeed);
    Engine::JsonReadField(j, "dashSpeed", s.dashSpeed);
    Engine::JsonReadField(j, "stability", s.stability);
    Engine::JsonReadField(j, "stabilitySpeed", s.stabilitySpeed);
    Engine::JsonReadField(j, "knockoutThreshold", s.knockoutThreshold);
    Engine::JsonReadField(j, "knockoutDuration", s.knockoutDuration);
    Engine::JsonReadField(j, "fallKnockoutDuration", s.fallKnockoutDuration);
    Engine::JsonReadField(j, "jumpKnockoutDuration", s.jumpKnockoutDuration);
    Engine::JsonReadField(j, "dashKnockoutDuration", s.dashKnockoutDuration);
    Engine::JsonReadField(j, "hitParticleSpawnTreshold", s.hitParticleSpawnTreshold);
    Engine::JsonReadField(j, "jumpVelocity", s.jumpVelocity);
}

}  // namespace Kerfuzz::Character
