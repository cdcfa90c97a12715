#pragma once
// Ground-probes every character once per frame: one batched sphere cast straight down from the
// middle of each capsule, spread over the physics worker threads.
#include <vector>

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"
#include "engine/physics/RaycastHit.h"

namespace Kerfuzz::Character {

class CharacterMovement;

class CharacterMovementSystem : public Engine::IInitializable, public Engine::ITickable {
public:
    /// Probe shape relative to the capsule: sphere radius and reach as fractions of its radius and height.
    static constexpr float kProbeRadius = 0.6f;
    static constexpr float kProbeReach = 0.6f;

    void Inject(Engine::Container& container);
    void Initialize() override;
    /// Probes every registered character and stores the result in it.
    void Tick() override;

    void AddCharacter(CharacterMovement* movement);
    void RemoveCharacter(CharacterMovement* movement);
    /// In order of registration.
    const std::vector<CharacterMovement*>& characters() const { return _characters; }

private:
    std::vector<CharacterMovement*> _characters;
    std::vector<Engine::SphereCastCommand> _commands;
    std::vector<Engine::RaycastHit> _hits;
};

}  // namespace Kerfuzz::Character
