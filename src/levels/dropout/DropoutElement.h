#pragma once
// One cell of the elimination screen: a spot for a character on a trapdoor that opens to drop it.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/tween/Tween.h"

namespace Engine {
class MeshRenderer;
class Transform;
}  // namespace Engine
namespace Kerfuzz::Character {
class ICharacter;
}

namespace Kerfuzz::Dropout {

class DropoutElement final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(DropoutElement)

    /// Where the character stands, facing this transform's forward.
    Engine::Transform* PosChar = nullptr;
    /// Local position of `Trans` with the trapdoor closed.
    glm::vec3 PosOpen{0.0f};
    /// Local position of `Trans` with the trapdoor open.
    glm::vec3 PosClose{0.0f, -1.0f, 0.0f};
    /// The cell's renderer (lit for a qualified character).
    Engine::MeshRenderer* Mesh = nullptr;
    /// The trapdoor.
    Engine::Transform* Trans = nullptr;
    /// The character standing on it.
    Character::ICharacter* Character = nullptr;

    void Read(Engine::ComponentReader& r) override;

    void SetOpenPosition();
    void SetClosePosition();
    /// The trapdoor opening in `time` seconds.
    Engine::Tween AnimDischarge(float time);
};

}  // namespace Kerfuzz::Dropout
