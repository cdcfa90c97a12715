/*
 * Orbits the target by turning input into angles and a wanted distance, then deriving the camera's
 * transform from them. LateUpdate collects look and wheel input and calls Place, which eases the
 * pivot and zoom, asks Unobstructed how much room there is and writes the transform. Distance
 * passes through three stages: `targetDistance_` is what the zoom asks for, `zoomDistance_` eases
 * towards it, and `currentDistance_` is what remains after obstruction. Without a target nothing
 * moves.
 */
#include "characters/FollowCamera.h"

#include <algorithm>
#include <cmath>

#include "characters/InputPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"

namespace Kerfuzz::Character {

KERFUZZ_COMPONENT(FollowCamera);

namespace {
// The camera stops this far in front of what hides the target.
constexpr float kWallMargin = 0.05f;

// The first match on an active object wins. Null is acceptable, because LateUpdate searches again
// on the next frame.
InputPlayer* FindInputPlayer() {
    for (Engine::GameObject* go : Engine::World::Get().AllObjects())
        if (go->activeInHierarchy())
            if (auto* ip = go->GetComponent<InputPlayer>()) return ip;
    return nullptr;
}
}  // namespace

void FollowCamera::SetAngles(float yaw, float pitch) {
    yaw_ = yaw;
    pitch_ = std::clamp(pitch, yMinLimit, yMaxLimit);
}

void FollowCamera::Zoom(float notches) {
    // Positive notches move closer: at sensitivity 1, two notches take 8 to 6, and ten stop at the
    // minimum of 3.
    targetDistance_ = std::clamp(targetDistance_ - notches * zoomSensitivity, minDistance, maxDistance);
}

void FollowCamera::Start() {
    const glm::vec3 e = transform().eulerAngles();
    yaw_ = e.y;
    // An angle above 180 is a negative pitch: 350 becomes -10, within -20 to 80. Clamped
    // unconverted, it would end up at 80.
    pitch_ = std::clamp(e.x > 180 ? e.x - 360 : e.x, yMinLimit, yMaxLimit);
    targetDistance_ = std::clamp(distance, minDistance, maxDistance);
    zoomDistance_ = currentDistance_ = targetDistance_;
    if (!inputPlayer) inputPlayer = FindInputPlayer();
}

bool FollowCamera::RotationAllowed() const {
    // The camera turns only while it is the one being looked through.
    if (auto* cam = GetComponent<Engine::Camera>(); cam && !cam->enabled()) return false;
    using Engine::Input;
    using Engine::MouseButton;
    // Touch and the right stick turn the camera whatever the button flags say.
    return rotateAlways || (rotateOnLeftButton && Input::GetMouseButton(MouseButton::Left)) ||
           (rotateOnRightButton && Input::GetMouseButton(MouseButton::Right)) ||
           (rotateOnMiddleButton && Input::GetMouseButton(MouseButton::Middle)) || Input::AnyTouchHeld() ||
           Input::GetGamepadStick(Engine::GamepadStick::Right) != glm::vec2(0.0f);
}

float FollowCamera::Unobstructed(const glm::vec3& pivot, const glm::vec3& back, float wanted) const {
    float travelled = 0;
    // The character itself (and what it carries) never hides itself: sweep on past its own colliders.
    for (int i = 0; i < 4 && travelled < wanted; ++i) {
        Engine::RaycastHit hit;
        if (!Engine::Physics::SphereCast(pivot + back * travelled, blockingRadius, back, hit, wanted - travelled,
                                         blockingLayers, Engine::QueryTriggerInteraction::Ignore))
            return wanted;
        const bool own = target && hit.collider && hit.collider->transform().IsChildOf(*target);
        // Other characters, fruit and balls move through the shot: pulling the camera in front of
        // every one of them would jam it into the crowd. Only the course itself blocks the view.
        const Engine::Rigidbody* body = hit.collider ? hit.collider->attachedRigidbody() : nullptr;
        // Colliders without a body, and those with a kinematic one, count as part of the course
        // and do block.
        const bool moving = body && !body->isKinematic();
        // `travelled` is added because each sweep measures from its own start. After skipping 0.5,
        // a wall hit at 4.5 gives 0.5 + 4.5 - 0.05 = 4.95 from the pivot.
        if (!own && !moving) return std::max(0.0f, travelled + hit.distance - kWallMargin);
        // Starting inside the own collider makes the next sweep ignore it.
        travelled += hit.distance + blockingRadius;
    }
    // Four skipped hits, or skips reaching past the wanted distance, count as a free view.
    return wanted;
}

void FollowCamera::Place(float dt, bool snap) {
    const glm::vec3 wantedPivot = target->position() + offset;
    // The exponential share makes the easing independent of frame rate: speed 10 over 0.02 s
    // closes about 18% of the gap, and two half steps close the same. A speed of 0 would never
    // move, hence the direct assignment.
    if (snap || followSpeed <= 0)
        pivot_ = wantedPivot;
    else
        pivot_ = glm::mix(pivot_, wantedPivot, 1 - std::exp(-followSpeed * dt));

    if (snap || zoomSpeed <= 0)
        zoomDistance_ = targetDistance_;
    else
        zoomDistance_ += (targetDistance_ - zoomDistance_) * (1 - std::exp(-zoomSpeed * dt));

    const glm::quat rotation = Engine::Euler({pitch_, yaw_, 0});
    const glm::vec3 back = rotation * glm::vec3(0, 0, -1);
    const float free = Unobstructed(pivot_, back, zoomDistance_);
    // Moving in can't wait, or the obstacle would cover the target meanwhile. The zero smoothing
    // time is caught here too, since the other branch divides by it.
    if (snap || free < currentDistance_ || blockingSmoothTime <= 0) {
        currentDistance_ = free;
        blockVelocity_ = 0;
    } else {
        // Critically damped ease back out, so the camera doesn't pop when the wall is passed.
        const float omega = 2 / blockingSmoothTime;
        const float x = omega * dt;
        // Approximates exp(-x): x = 0.4 gives about 0.67.
        const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
        // Not positive here. Going from 4 to a free 8 with smoothing 0.1 and dt 0.02, omega is 20,
        // change -4 and temp -1.6, so the distance becomes 8 - 5.6 * 0.67, about 4.25.
        const float change = currentDistance_ - free;
        const float temp = (blockVelocity_ + omega * change) * dt;
        blockVelocity_ = (blockVelocity_ - omega * temp) * decay;
        // Capped so that leftover velocity can't carry the camera past the free distance.
        currentDistance_ = std::min(free, free + (change + temp) * decay);
    }
    transform().SetPositionAndRotation(pivot_ + back * currentDistance_, rotation);
}

void FollowCamera::Snap() {
    if (!target) return;
    Place(0, true);
    // Lets the next LateUpdate ease on from here instead of snapping again.
    placed_ = true;
}

void FollowCamera::LateUpdate() {
    if (!target) return;
    if (!inputPlayer) inputPlayer = FindInputPlayer();
    if (inputPlayer && RotationAllowed()) {
        const glm::vec2 look = inputPlayer->Look();
        yaw_ += look.x * rotationSensitivity;
        pitch_ = std::clamp(pitch_ - look.y * rotationSensitivity, yMinLimit, yMaxLimit);
    }
    if (const float wheel = Engine::Input::mouseScrollDelta(); wheel != 0) Zoom(wheel);
    // `placed_` stays false until there is a target, so the first frame with one snaps instead of
    // gliding in from the origin.
    Place(Engine::Time::deltaTime(), !placed_);
    placed_ = true;
}

void FollowCamera::Read(Engine::ComponentReader& r) {
    r.Ref("target", target);
    r.Ref("inputPlayer", inputPlayer);
    r.Field("offset", offset);
    r.Field("rotateAlways", rotateAlways);
    r.Field("rotateOnLeftButton", rotateOnLeftButton);
    r.Field("rotateOnRightButton", rotateOnRightButton);
    r.Field("rotateOnMiddleButton", rotateOnMiddleButton);
    r.Field("rotationSensitivity", rotationSensitivity);
    // The pitch limits, like the distance limits below, must have the minimum no greater than the
    // maximum, because std::clamp requires ordered bounds.
    r.Field("yMinLimit", yMinLimit);
    r.Field("yMaxLimit", yMaxLimit);
    r.Field("distance", distance);
    r.Field("minDistance", minDistance);
    r.Field("maxDistance", maxDistance);
    r.Field("zoomSensitivity", zoomSensitivity);
    r.Field("zoomSpeed", zoomSpeed);
    r.Field("followSpeed", followSpeed);
    r.Field("blockingLayers", blockingLayers);
    r.Field("blockingRadius", blockingRadius);
    r.Field("blockingSmoothTime", blockingSmoothTime);
}

}  // namespace Kerfuzz::Character
