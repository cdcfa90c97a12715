/*
 * Walks the player's character round a closed loop of way points. LevelLoad schedules a StartLevel
 * for the next frame, and StartLevel sets the running flag without which Update does no driving.
 * Update then checks for a fall or a timeout, moves on to the next way point once the current one
 * is near, and passes the direction to Steer, which writes either the input axes or the movement's
 * direction. Arrival and Respawn share the last-reached index, the next index and the progress
 * timer.
 */
#include "characters/SandboxAutopilot.h"

#include <cmath>

#include "characters/CharacterMovement.h"
#include "characters/CharacterPlayer.h"
#include "characters/FollowCamera.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonMath.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"

namespace Kerfuzz::Character {

KERFUZZ_COMPONENT(SandboxAutopilot);

namespace {
template <class T>
T* FindInScenes() {
    // The first match on an active object wins. Update repeats this search each frame until it
    // finds one.
    for (Engine::GameObject* go : Engine::World::Get().AllObjects())
        if (go->activeInHierarchy())
            if (auto* c = go->GetComponent<T>()) return c;
    return nullptr;
}

glm::vec3 Flat(glm::vec3 v) { return {v.x, 0, v.z}; }
}  // namespace

void SandboxAutopilot::Inject(Engine::Container& c) { _eventManager = c.TryResolve<EventManager>(); }

void SandboxAutopilot::OnEnable() {
    if (!_eventManager) return;
    _eventManager->Subscribe<Event::LevelLoad>(this, &SandboxAutopilot::OnLevelLoad);
    _eventManager->Subscribe<Event::StartLevel>(this, &SandboxAutopilot::OnStartLevel);
}

void SandboxAutopilot::OnDisable() {
    if (_eventManager) {
        _eventManager->Unsubscribe<Event::LevelLoad>(this, &SandboxAutopilot::OnLevelLoad);
        _eventManager->Unsubscribe<Event::StartLevel>(this, &SandboxAutopilot::OnStartLevel);
    }
    if (useInput) {
        // The overrides are held by Input, not by this component, so they would stay set after it
        // is disabled.
        Engine::Input::ClearAxisOverride("Horizontal");
        Engine::Input::ClearAxisOverride("Vertical");
        if (_jumpHeld) Engine::Input::SetKey(Engine::KeyCode::Space, false);
        _jumpHeld = false;
    }
}

void SandboxAutopilot::OnLevelLoad() {
    // Update sends the event on a later frame, not from inside this handler: a load seen in frame
    // 100 starts the level from frame 101.
    if (startLevel) _startLevelFrame = Engine::Time::frameCount() + 1;
}

// Projects the direction onto the camera's flattened right and forward axes. With the camera
// facing +X, right is (0, 0, -1), so direction (1, 0, 0) gives the stick (0, 1), which is straight
// ahead.
glm::vec2 SandboxAutopilot::StickFor(const glm::vec3& dir) const {
    if (!cameraController) return {dir.x, dir.z};
    const glm::quat q = cameraController->transform().rotation();
    glm::vec3 forward = Flat(q * glm::vec3(0, 0, 1));
    // A camera looking straight down has no forward along the ground, so its up vector gives the
    // heading.
    if (glm::dot(forward, forward) < 1e-8f) forward = Flat(q * glm::vec3(0, 1, 0));
    forward = glm::normalize(forward);
    const glm::vec3 right(forward.z, 0, -forward.x);  // forward turned a quarter clockwise seen from above
    return {glm::dot(dir, right), glm::dot(dir, forward)};
}

void SandboxAutopilot::Steer(const glm::vec3& direction) {
    if (useInput) {
        const glm::vec2 stick = StickFor(direction);
        Engine::Input::SetAxisOverride("Horizontal", stick.x);
        Engine::Input::SetAxisOverride("Vertical", stick.y);
    } else if (auto* movement = player->GetComponent<CharacterMovement>()) {
        movement->moveDirection = direction;
    }
}

void SandboxAutopilot::Respawn() {
    ++_respawns;
    int at = _lastReached >= 0 ? _lastReached : 0;
    // Back before a jump point, so the jump is tried again.
    const int count = static_cast<int>(wayPoints.size());
    // Adding count before the modulo keeps the index from going negative: with 5 points, index 0
    // steps back to 4.
    if (wayPoints[static_cast<size_t>(at)].jump) at = (at + count - 1) % count;
    glm::vec3 p = wayPoints[static_cast<size_t>(at)].position;
    p.y += 0.5f;
    player->SetPosition(p);
    if (auto* rb = player->Rigidbody()) rb->SetAngularVelocity(glm::vec3(0.0f));
    player->transform().SetRotation(glm::quat(1, 0, 0, 0));
    // If the character was moved back from jump point 3 to point 2, the next target is 3 again.
    _next = (at + 1) % count;
    // Without this reset an expired timer would cause another respawn on the next frame.
    _progressTime = 0;
    if (cameraController) cameraController->Snap();
}

void SandboxAutopilot::Update() {
    if (_startLevelFrame >= 0 && Engine::Time::frameCount() >= _startLevelFrame) {
        // -1 means nothing is pending. Clearing it before the send gives one StartLevel per
        // scheduled load.
        _startLevelFrame = -1;
        if (_eventManager) _eventManager->Send<Event::StartLevel>();
    }
    // Releases the key that an arrival pressed in the previous Update, so it stays down for about
    // one frame.
    if (_jumpHeld) {
        Engine::Input::SetKey(Engine::KeyCode::Space, false);
        _jumpHeld = false;
    }
    if (!player) player = FindInScenes<CharacterPlayer>();
    if (!cameraController) cameraController = FindInScenes<FollowCamera>();
    // The progress timer below stands still while this returns, so time spent waiting does not
    // count as being stuck.
    if (!drive || !_running || !player || wayPoints.empty() || !player->gameObject().activeInHierarchy()) return;

    const glm::vec3 pos = player->transform().position();
    _progressTime += Engine::Time::deltaTime();
    if (pos.y < respawnBelow || _progressTime > stuckTime) {
        Respawn();
        return;
    }
    const WayPoint& wp = wayPoints[static_cast<size_t>(_next)];
    glm::vec3 to = Flat(wp.position - pos);
    // Height is left out, so a way point also counts as reached from above or below it.
    if (glm::length(to) < arriveRadius) {
        if (wp.jump) {
            Engine::Input::SetKey(Engine::KeyCode::Space, true);
            _jumpHeld = true;
        }
        _lastReached = _next;
        ++_reached;
        _progressTime = 0;
        // With 4 points, arriving at index 3 makes _next 4, which wraps to 0 and adds a lap.
        if (++_next >= static_cast<int>(wayPoints.size())) {
            _next = 0;
            ++_laps;
        }
        // Aims at the new target in the same frame instead of steering once more at the point just
        // reached.
        to = Flat(wayPoints[static_cast<size_t>(_next)].position - pos);
    }
    const float len = glm::length(to);
    // A target straight above or below has almost no horizontal length. Dividing by it would be
    // unstable, so the direction becomes zero.
    Steer(len > 1e-4f ? to / len : glm::vec3(0.0f));
}

void SandboxAutopilot::Read(Engine::ComponentReader& r) {
    if (auto it = r.fields().find("wayPoints"); it != r.fields().end()) {
        if (!it->is_array()) {
            r.FieldError("wayPoints", "expected a list of way points");
        } else {
            // A list in the data replaces the old one. An entry without a readable position is
            // reported and skipped, and later entries move up, so indices can differ from those in
            // the data.
            wayPoints.clear();
            for (const auto& w : *it) {
                WayPoint p;
                try {
                    p.position = w.at("position").get<glm::vec3>();
                    p.jump = w.value("jump", false);
                } catch (const std::exception& e) {
                    r.FieldError("wayPoints", e.what());
                    continue;
                }
                wayPoints.push_back(p);
            }
        }
    }
    r.Field("arriveRadius", arriveRadius);
    r.Field("respawnBelow", respawnBelow);
    r.Field("stuckTime", stuckTime);
    r.Field("drive", drive);
    r.Field("useInput", useInput);
    r.Field("startLevel", startLevel);
    r.Ref("player", player);
    r.Ref("cameraController", cameraController);
}

}  // namespace Kerfuzz::Character
