/*
 * Swings a cannon between two yaw limits and fires fruits, which are reused through one static
 * pool shared by all cannons. The StartLevel event starts two routines that run side by side: one
 * turns the cannon step by step, the other waits, takes a fruit and launches it. A fired fruit
 * stays in its cannon's list, with its owner set, until a FruitDropEvent moves it to the pool. A
 * fruit being destroyed leaves the pool or its owner's list through ForgetFruit.
 */
#include "levels/Cannon.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"
#include "engine/physics/Rigidbody.h"
#include "engine/routines/Routines.h"
#include "levels/CannonFruit.h"

KERFUZZ_COMPONENT(Cannon);

namespace {

// Brings an angle into [0, 360): fmod keeps the sign, so -90 stays -90 and then becomes 270. A
// tiny negative plus 360 can round to exactly 360, which the last line turns into 0.
float Wrap360(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0.0f) a += 360.0f;
    return a >= 360.0f ? 0.0f : a;
}

// Whether `limit` lies on the arc swept from `from` by `delta` degrees (either way round).
bool OnArc(float from, float delta, float limit) {
    // From 350 with a delta of 20, a limit of 5 lies 15 degrees ahead, so it counts even across 0.
    if (delta >= 0.0f) return Wrap360(limit - from) <= delta;
    return Wrap360(from - limit) <= -delta;
}

}  // namespace

void Cannon::Inject(Engine::Container& c) {
    // Either may be null; without an event manager the cannon does not subscribe to the level
    // start.
    _settings = c.TryResolve<Settings>();
    _event_manager = c.TryResolve<EventManager>();
}

void Cannon::Start() {
    // Both limits in the yaw's own range: a limit the yaw can never show would sweep forever.
    minAngle = Wrap360(minAngle);
    maxAngle = Wrap360(maxAngle);
    if (_event_manager && !_subscribed) {
        _event_manager->Subscribe<Kerfuzz::Event::StartLevel>(this, &Cannon::OnLevelStarted);
        _event_manager->Subscribe<FruitDropEvent>(this, &Cannon::OnFruitDrop);
        _subscribed = true;
    }
}

void Cannon::OnDestroy() {
    for (CannonFruit* fruit : _fruits) {
        // Cleared first, because ForgetFruit would otherwise erase from _fruits during this loop
        // or reach for a cannon already gone.
        fruit->_owner = nullptr;
        Engine::Destroy(fruit->gameObject());
    }
    _fruits.clear();
    if (_event_manager && _subscribed) {
        _event_manager->Unsubscribe<Kerfuzz::Event::StartLevel>(this, &Cannon::OnLevelStarted);
        _event_manager->Unsubscribe<FruitDropEvent>(this, &Cannon::OnFruitDrop);
    }
    _subscribed = false;
    // The pool is emptied with any cannon; its idle fruits would never be fired again.
    std::vector<CannonFruit*> pooled;
    // ForgetFruit erases from _fruits_pool, so the loop walks a local copy that those erasures
    // cannot touch.
    pooled.swap(_fruits_pool);
    for (CannonFruit* fruit : pooled) Engine::Destroy(fruit->gameObject());
}

void Cannon::ForgetFruit(CannonFruit& fruit) {
    std::erase(_fruits_pool, &fruit);
    if (fruit._owner) std::erase(fruit._owner->_fruits, &fruit);
    fruit._owner = nullptr;
}

void Cannon::OnLevelStarted() {
    // One sweep and one stream of shots per level; a cannon switched off stays quiet.
    if (_started || !isActiveAndEnabled()) return;
    _started = true;
    Engine::Routines::Start(this, Sweep());
    Engine::Routines::Start(this, Shoot());
}

float Cannon::Yaw() const { return Wrap360(transform().eulerAngles().y); }

bool Cannon::Reached(float limit) const {
    // Compares whole degrees, since a step rarely lands exactly on a limit: a yaw of 89.2 counts
    // as reaching 89.9. The flag covers steps that jumped over that degree.
    return _passedLimit || std::trunc(Yaw()) == std::trunc(limit);
}

void Cannon::Turn(float sign, float limit) {
    const float before = Yaw();
    // A speed of 0.1 gives about 5.73 degrees per call, whatever the frame time.
    const float step = rotateSpeed * kRadToDeg;
    glm::vec3 axis = rotateVector;
    // Normalizing a zero vector would put NaN into the rotation.
    if (glm::dot(axis, axis) <= 0.0f) return;
    axis = glm::normalize(axis) * sign;
    transform().SetLocalRotation(transform().localRotation() * glm::angleAxis(glm::radians(step), axis));
    // A step wider than a degree can jump over the limit's whole degree: notice it, or the cannon
    // would spin for ever.
    float delta = Yaw() - before;
    // Takes the short way round: from 350 to 10 the raw difference is -340, which becomes 20. This
    // gives the true direction only for steps under 180 degrees.
    if (delta > 180.0f) delta -= 360.0f;
    if (delta < -180.0f) delta += 360.0f;
    _passedLimit = delta != 0.0f && OnArc(before, delta, limit);
}

Engine::Routine Cannon::Sweep() {
    // Waits 0.0 to 4.9 seconds in tenths, as the integer range leaves out its upper end.
    co_await Engine::WaitForSeconds{static_cast<float>(Engine::Random::Range(0, 50)) / 10.0f};
    _forward = true;
    _passedLimit = false;
    for (;;) {
        if (_forward) {
            if (!Reached(maxAngle)) {
                Turn(1.0f, maxAngle);
            } else {
                _forward = false;
                // The flag speaks of the limit just reached; kept, it would make Reached(minAngle)
                // true at once and flip the direction back.
                _passedLimit = false;
            }
        }
        // Not an else: after turning round at maxAngle the cannon takes its first step back in
        // this same frame. With both limits 0 and a yaw of 0.5, both flips happen here and it
        // stays still.
        if (!_forward) {
            if (!Reached(minAngle)) {
                Turn(-1.0f, minAngle);
            } else {
                _forward = true;
                _passedLimit = false;
            }
        }
        co_await Engine::NextFrame();
    }
}

Engine::Routine Cannon::Shoot() {
    for (;;) {
        co_await Engine::WaitForSeconds{Engine::Random::Range(minSpawnPeriod, maxSpawnPeriod)};
        if (!_settings || _settings->FruitPrefabs.empty()) {
            Engine::Log::Error("Cannon {0} has no fruit templates to fire!!!", gameObject().Path());
            co_return;  // said once; nothing to fire for the rest of the level
        }
        CannonFruit* fruit = GetFruitfromPool();
        if (!fruit) continue;
        fruit->_owner = this;
        _fruits.push_back(fruit);
        if (Engine::Rigidbody* rb = fruit->Rigidbody) {
            // A pooled fruit may still carry motion from its last flight; zeroed, it leaves at
            // `force`, as VelocityChange ignores mass.
            rb->SetVelocity(glm::vec3(0.0f));
            rb->SetAngularVelocity(glm::vec3(0.0f));
            rb->AddForce(fruit->transform().forward() * force, Engine::ForceMode::VelocityChange);
        }
        if (_event_manager) {
            Game_PlaySound sound;
            sound.Name = std::string("cannon_shot");
            sound.Parrent = &gameObject();
            _event_manager->Send(sound);
        }
    }
}

CannonFruit* Cannon::GetFruitfromPool() {
    const Engine::Transform& at = fruitSpawnPoint ? *fruitSpawnPoint : transform();
    if (_fruits_pool.empty()) {
        if (!_settings || _settings->FruitPrefabs.empty()) {
            Engine::Log::Error("Cannon {0} has no fruit templates to fire!!!", gameObject().Path());
            return nullptr;
        }
        const auto& names = _settings->FruitPrefabs;
        const std::string& name = names[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(names.size())))];
        const Engine::Prefab prefab = Engine::Prefab::Load(name);
        // The copy belongs to the cannon's scene, so it goes when the level does.
        Engine::GameObject* go = Engine::Instantiate(prefab, nullptr, gameObject().scene());
        if (!go) return nullptr;
        go->transform().SetPositionAndRotation(at.position(), at.rotation());
        auto* fruit = go->GetComponent<CannonFruit>();
        if (!fruit) {
            Engine::Log::Error("Fruit template '{0}' has no CannonFruit!!!", name);
            // The copy is already in the scene, so it has to be removed; Shoot then gets null and
            // tries again after its next wait.
            Engine::Destroy(*go);
        }
        return fruit;
    }
    CannonFruit* fruit = _fruits_pool.front();
    _fruits_pool.erase(_fruits_pool.begin());
    fruit->gameObject().SetActive(true);
    fruit->transform().SetPositionAndRotation(at.position(), at.rotation());
    return fruit;
}

// Leaves _fruits alone, and once the owner is cleared ForgetFruit cannot find that list, so the
// caller must take the fruit off it first, as OnFruitDrop does.
void Cannon::ReturnFruitToPool(CannonFruit& fruit) {
    fruit._owner = nullptr;
    fruit.gameObject().SetActive(false);
    // A second entry would let two shots use the same fruit at once.
    if (std::find(_fruits_pool.begin(), _fruits_pool.end(), &fruit) == _fruits_pool.end()) _fruits_pool.push_back(&fruit);
}

void Cannon::OnFruitDrop(FruitDropEvent& e) {
    if (!e.Fruit) return;
    auto it = std::find(_fruits.begin(), _fruits.end(), e.Fruit);
    if (it == _fruits.end()) return;  // another cannon's fruit
    _fruits.erase(it);
    ReturnFruitToPool(*e.Fruit);
}

void Cannon::Read(Engine::ComponentReader& reader) {
    reader.Field("rotateVector", rotateVector);
    // Kept as written until Start wraps it, so -45 becomes 315.
    reader.Field("minAngle", minAngle);
    reader.Field("maxAngle", maxAngle);
    reader.Field("rotateSpeed", rotateSpeed);
    reader.Ref("fruitSpawnPoint", fruitSpawnPoint);
    reader.Field("force", force);
    reader.Field("minSpawnPeriod", minSpawnPeriod);
    reader.Field("maxSpawnPeriod", maxSpawnPeriod);
}
