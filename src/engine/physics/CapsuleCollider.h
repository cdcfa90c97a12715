#pragma once
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider.h"

namespace Engine {

class CapsuleCollider final : public Collider {
public:
    KERFUZZ_COMPONENT_TYPE(CapsuleCollider)
    /// Axis the capsule runs along: 0 = X, 1 = Y, 2 = Z.
    int direction() const { return direction_; }
    void SetDirection(int direction);
    /// Radius of the rounded ends before scale (the larger of the two cross axes' scales applies).
    float radius() const { return radius_; }
    void SetRadius(float radius);
    /// Total height, ends included, before scale; a height below 2 x radius makes a sphere.
    float height() const { return height_; }
    void SetHeight(float height);
    void Read(ComponentReader& reader) override;

    /// Radius and height after the object's world scale.
    float ScaledRadius(const glm::vec3& scale) const;
    float ScaledHeight(const glm::vec3& scale) const;

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const glm::vec3& scale) const override;
    float Volume(const glm::vec3& scale) const override;

private:
    int direction_ = 1;
    float radius_ = 0.5f;
    float height_ = 2.0f;
};

}  // namespace Engine
