#pragma once
// Footsteps while the character runs: a step sound and a puff of dust at alternating feet, twice per
// run cycle.
#include <vector>

#include "characters/CharacterAnimationType.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneLoader.h"

class EventManager;

namespace GameWorld::Characters {
class CharacterAnimator;
}

namespace Kerfuzz::Character {

class CharacterMovement;

class StepClouds final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(StepClouds)

    /// The animation type that counts as running.
    GameWorld::Characters::CharacterAnimationType* runType = nullptr;
    /// Template of the dust puff (hidden a second after it appears, then shown again for a later step).
    Engine::Prefab stepParticles;
    /// Entries 0 and 1 are the two feet.
    std::vector<Engine::Transform*> stepPoints;
    GameWorld::Characters::CharacterAnimator* animator = nullptr;
    CharacterMovement* characterMovement = nullptr;
    bool variator = false;      ///< which foot is next
    float lastStepTime = 0.0f;  ///< game time

    static constexpr float kPuffLifetime = 1.0f;

    void Inject(Engine::Container& c) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Read(Engine::ComponentReader& reader) override;

    /// The per-frame step check (registered with the update dispatcher while enabled).
    void Tick();

private:
    void Puff(const glm::vec3& at);

    EventManager* _event_manager = nullptr;
    // Puffs built so far, reused once hidden: building one from its template each step costs more
    // than the rest of the character's frame. A puff unloaded with its scene is forgotten.
    struct PooledPuff {
        uint64_t id = 0;
        Engine::GameObject* object = nullptr;
        float hideAt = 0.0f;
    };
    std::vector<PooledPuff> _puffs;
};

}  // namespace Kerfuzz::Character
