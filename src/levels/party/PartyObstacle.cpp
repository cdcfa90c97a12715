/*
 * Carries one obstacle along a list of way points and turns it towards each point's rotation. Init
 * places it on the first point and registers Travel as its frame update; Travel advances _position
 * and _rotation, which Apply passes to the body or the transform. Past the last point, or at a
 * null one, it stops and returns to the controller's pool, and a later Init can send it out again.
 */
#include "levels/party/PartyObstacle.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/physics/Rigidbody.h"
#include "levels/party/PartyLevelController.h"

namespace Kerfuzz::Level {

KERFUZZ_COMPONENT(PartyObstacle);

namespace {
constexpr float kArrived = 0.01f;

glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    // The absolute value is there because a quaternion and its negative are the same rotation;
    // this picks the shorter turn. A dot of 0.707 means 90 degrees, and with maxDegrees at 5 the
    // slerp covers 5/90 of it.
    const float d = glm::clamp(std::abs(glm::dot(from, to)), 0.0f, 1.0f);
    const float angle = glm::degrees(2.0f * std::acos(d));
    // Ends exactly on the target instead of overshooting, and avoids dividing by an angle near
    // zero.
    if (angle <= maxDegrees || angle < 1e-4f) return to;
    return glm::slerp(from, to, maxDegrees / angle);
}
}  // namespace

void PartyObstacle::Read(Engine::ComponentReader& r) {
    r.Field("moveSpeed", moveSpeed);
    r.Field("rotateSpeed", rotateSpeed);
}

void PartyObstacle::Init(int type, const std::vector<Engine::Transform*>& wayPoints, PartyLevelController* controller) {
    _way_point_num = 0;
    _type = type;
    // A pointer, not a copy: the caller's list must outlive the run.
    _way_points = &wayPoints;
    _controller = controller;
    _body = GetComponent<Engine::Rigidbody>();
    if (wayPoints.empty() || !wayPoints.front()) {
        Stop();
        return;
    }
    _position = wayPoints.front()->position();
    _rotation = wayPoints.front()->rotation();
    // Set directly, not through Apply, so the jump to the start does not push what lies in
    // between.
    transform().SetPositionAndRotation(_position, _rotation);
    _travelling = true;
    Engine::UpdateDispatcher::Add(Engine::UpdatePhase::Update, this, [this] { Travel(Engine::Time::deltaTime()); });
}

glm::vec3 PartyObstacle::Velocity() const {
    if (!_travelling || !_way_points || _way_point_num >= static_cast<int>(_way_points->size())) return glm::vec3(0.0f);
    const Engine::Transform* target = (*_way_points)[static_cast<size_t>(_way_point_num)];
    const glm::vec3 to = target ? target->position() - _position : glm::vec3(0.0f);
    const float len = glm::length(to);
    // Direction times speed: 3 along x and 4 along z at speed 2 gives (1.2, 0, 1.6). It points at
    // the current way point only, so a bend beyond it is not foreseen.
    return len > 1e-5f ? to / len * moveSpeed : glm::vec3(0.0f);
}

void PartyObstacle::Travel(float deltaTime) {
    if (!_travelling || !_way_points) return;
    const Engine::Transform* target =
        _way_point_num < static_cast<int>(_way_points->size()) ? (*_way_points)[static_cast<size_t>(_way_point_num)] : nullptr;
    if (!target) {
        Stop();
        if (_controller) _controller->ReturnToPool(this, _type);
        return;
    }
    const glm::vec3 to = target->position() - _position;
    const float dist = glm::length(to);
    const float step = moveSpeed * deltaTime;
    // Landing on the point prevents overshoot and a division by zero distance. At speed 2 and 0.1
    // s the step is 0.2, so from 0.15 away it lands there and the rest of the step is dropped.
    _position = dist <= step ? target->position() : _position + to / dist * step;
    _rotation = RotateTowards(_rotation, target->rotation(), rotateSpeed * deltaTime);
    Apply();
    // Arrival is judged by distance alone; a turn still unfinished carries on towards the next
    // point's rotation. In the first frame the obstacle already stands on the first point, so this
    // just moves the index on.
    if (glm::length(target->position() - _position) < kArrived) {
        ++_way_point_num;
        if (_way_point_num >= static_cast<int>(_way_points->size())) {
            Stop();
            if (_controller) _controller->ReturnToPool(this, _type);
        }
    }
}

void PartyObstacle::Apply() {
    // A kinematic body is moved through the physics step so that it pushes what it meets.
    if (_body && _body->isKinematic()) {
        _body->MovePosition(_position);
        _body->MoveRotation(_rotation);
    } else {
        transform().SetPositionAndRotation(_position, _rotation);
    }
}

void PartyObstacle::Stop() {
    _travelling = false;
    Engine::UpdateDispatcher::Remove(Engine::UpdatePhase::Update, this);
}

// An obstacle switched off in mid-run does not resume when switched on again; it takes a new Init.
void PartyObstacle::OnDisable() { Stop(); }
void PartyObstacle::OnDestroy() { Stop(); }

}  // namespace Kerfuzz::Level
