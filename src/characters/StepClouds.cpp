/*
 * Times footsteps from the running animation. While the component is enabled, the dispatcher calls
 * Tick, which makes a step whenever more than half the clip's duration has passed since the last
 * one. A step sends a sound event and places a puff at one foot. Puff reuses a hidden object from
 * the pool or builds another, and Tick hides those whose time is up.
 */
#include "characters/StepClouds.h"

#include <limits>
#include <string>

#include "characters/CharacterAnimator.h"
#include "characters/CharacterMovement.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/dispatch/UpdateDispatcher.h"

namespace Kerfuzz::Character {

KERFUZZ_COMPONENT(StepClouds);

void StepClouds::Inject(Engine::Container& c) { _event_manager = c.TryResolve<EventManager>(); }

void StepClouds::OnEnable() {
    Engine::UpdateDispatcher::Add(Engine::UpdatePhase::Update, this, [this] { Tick(); });
}

void StepClouds::OnDisable() { Engine::UpdateDispatcher::Remove(Engine::UpdatePhase::Update, this); }

void StepClouds::OnDestroy() {
    // The registered lambda captures this, so it must not outlive the component.
    Engine::UpdateDispatcher::Remove(Engine::UpdatePhase::Update, this);
    // The id is tested before the pointer is used, because a puff unloaded with its scene leaves a
    // stale pointer behind.
    for (const PooledPuff& p : _puffs)
        if (Engine::World::Get().IsAlive(p.id)) Engine::Destroy(*p.object);
    _puffs.clear();
}

void StepClouds::Puff(const glm::vec3& at) {
    const float now = Engine::Time::time();
    // Dead entries go first: the loop below follows each object pointer without a check of its
    // own.
    std::erase_if(_puffs, [](const PooledPuff& p) { return !Engine::World::Get().IsAlive(p.id); });
    for (PooledPuff& p : _puffs) {
        if (p.object->activeSelf()) continue;
        p.object->transform().SetPosition(at);
        p.object->SetActive(true);
        p.hideAt = now + kPuffLifetime;
        return;
    }
    // Reached when no pooled puff is hidden, so the pool grows to the largest number shown at
    // once.
    if (Engine::GameObject* puff = Engine::Instantiate(stepParticles, at, glm::quat(1, 0, 0, 0)))
        _puffs.push_back({puff->id(), puff, now + kPuffLifetime});
}

void StepClouds::Tick() {
    const float now = Engine::Time::time();
    for (PooledPuff& p : _puffs) {
        if (now < p.hideAt) continue;
        if (Engine::World::Get().IsAlive(p.id) && p.object->activeSelf()) p.object->SetActive(false);
        p.hideAt = std::numeric_limits<float>::infinity();  // hidden: nothing to look at until it is used again
    }
    if (!animator) return;
    const auto* shown = animator->CurrentAnimation();
    if (!shown || !shown->animation) return;
    if (shown->animation->type != runType) {
        // Other animations keep moving the reference time, so the first step comes half a cycle
        // after running begins.
        lastStepTime = now;
        return;
    }
    // A clip of 0.6 seconds gives a step once more than 0.3 seconds have passed.
    if (now <= lastStepTime + shown->animation->slice.duration * 0.5f) return;
    lastStepTime = now;
    if (characterMovement && characterMovement->IsStanding() && characterMovement->IsGrounded()) {
        if (_event_manager) {
            Game_PlaySound sound;
            sound.Name = std::string("step");
            sound.Parrent = &gameObject();
            _event_manager->Send(sound);
        }
        const size_t foot = variator ? 0 : 1;
        if (stepParticles.valid() && foot < stepPoints.size() && stepPoints[foot]) Puff(stepPoints[foot]->position());
    }
    // Flips even when the step made no sound or puff, so the feet keep alternating with the clip.
    variator = !variator;
}

void StepClouds::Read(Engine::ComponentReader& reader) {
    reader.Field("runType", runType);
    reader.PrefabField("stepParticles", stepParticles);
    reader.RefList("stepPoints", stepPoints);
    reader.Ref("animator", animator);
    reader.Ref("characterMovement", characterMovement);
}

}  // namespace Kerfuzz::Character
