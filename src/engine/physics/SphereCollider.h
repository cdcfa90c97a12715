#pragma once
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider.h"

namespace Engine {

class SphereCollider final : public Collider {
public:
    KERFUZZ_COMPONENT_TYPE(SphereCollider)
    /// Radius before scale; the largest axis of the object's scale applies.
    float radius() const { return radius_; }
    void SetRadius(float radius);
    void Read(ComponentReader& reader) override;

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const glm::vec3& scale) const override;
    float Volume(const glm::vec3& scale) const override;

private:
    float radius_ = 0.5f;
};

}  // namespace Engine
