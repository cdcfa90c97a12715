#pragma once
// A turntable: turns steadily and carries what stands on it round with it.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "levels/IPlatform.h"

class RotatingPlatform final : public Engine::Component, public IPlatform {
public:
    KERFUZZ_COMPONENT_TYPE(RotatingPlatform)

    /// Turn rate as Euler angles, degrees per second, about the platform's own axes.
    glm::vec3 angularVelocity{0.0f};

    /// The motion of `point` over this frame's turn, per second (zero while the game is paused).
    glm::vec3 GetPointVelocity(const glm::vec3& point) const override;
    void Update() override;
    void Read(Engine::ComponentReader& reader) override;
};
