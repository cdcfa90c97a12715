#pragma once
// A conveyor belt: it stays put and carries what stands on it, and scrolls its texture to match.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/render/Material.h"
#include "levels/IPlatform.h"

namespace Engine {
class MeshRenderer;
}

class MovePlatform final : public Engine::Component, public IPlatform {
public:
    KERFUZZ_COMPONENT_TYPE(MovePlatform)

    /// Belt speed in the data's units: the carried velocity is moveVelocity / 60 units per second.
    glm::vec3 moveVelocity{0.0f};
    /// Renderer of the belt whose texture scrolls; optional.
    Engine::MeshRenderer* meshRenderer = nullptr;
    /// Texture offset per unit of belt speed and second.
    float textureOffsetMoveCoef = 0.1f;
    /// Current offset along the texture's second axis.
    float offset = 0.0f;

    glm::vec3 GetPointVelocity(const glm::vec3& point) const override;
    void Update() override;
    void Read(Engine::ComponentReader& reader) override;

private:
    Engine::MaterialPropertyBlock block_;
};
