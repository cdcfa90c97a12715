/*
 * Declares the box collider, which stores only its unscaled size and leaves registration, centre
 * and material to Collider.
 */
#pragma once
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider.h"

namespace Engine {

class BoxCollider final : public Collider {
public:
    KERFUZZ_COMPONENT_TYPE(BoxCollider)
    /// Edge lengths in the object's axes, before its scale.
    const glm::vec3& size() const { return size_; }
    // Goes through ShapeChanged, so a registered collider has its shape rebuilt.
    void SetSize(const glm::vec3& size);
    void Read(ComponentReader& reader) override;

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const glm::vec3& scale) const override;
    float Volume(const glm::vec3& scale) const override;

private:
    glm::vec3 size_{1.0f};
};

}  // namespace Engine
