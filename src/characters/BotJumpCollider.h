#pragma once
// A trigger volume that makes every bot entering it jump (the edge of a gap, the foot of a wall).
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Kerfuzz::Character {

class BotJumpCollider final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(BotJumpCollider)
    void OnTriggerEnter(Engine::Collider& other) override;
};

}  // namespace Kerfuzz::Character
