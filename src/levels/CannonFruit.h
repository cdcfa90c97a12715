#pragma once
// A fruit fired by a cannon: a heavy physical body that knocks characters over. Cannons keep track of
// the fruits they fired; a fruit that is destroyed with its scene takes itself off every list.
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine {
class Rigidbody;
}

class Cannon;

class CannonFruit final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(CannonFruit)

    /// The fruit's body (its own when the data names none).
    Engine::Rigidbody* Rigidbody = nullptr;

    void Awake() override;
    void OnDestroy() override;
    void Read(Engine::ComponentReader& reader) override;

private:
    friend class Cannon;
    Cannon* _owner = nullptr;  // the cannon that fired it while it is out; null while pooled
};
