/*
 * Turns a radius and an object's scale into a Bullet sphere and its volume. Both use the magnitude
 * of the radius and of the largest scale axis, so mirrored scales give the same result.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <glm/gtc/constants.hpp>

#include "engine/core/SceneLoader.h"
#include "engine/physics/BulletMath.h"

namespace Engine {

KERFUZZ_COMPONENT(SphereCollider);

namespace {
float MaxAbs(const glm::vec3& s) { return std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)}); }
}  // namespace

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void SphereCollider::Read(ComponentReader& reader) {
    Collider::Read(reader);
    reader.Field("radius", radius_);
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(const glm::vec3& scale) const {
    // The floor keeps a zero radius or scale from giving a sphere of no size.
    return std::make_unique<btSphereShape>(std::max(1e-4f, std::abs(radius_) * MaxAbs(scale)));
}

float SphereCollider::Volume(const glm::vec3& scale) const {
    const float r = std::abs(radius_) * MaxAbs(scale);
    return 4.0f / 3.0f * glm::pi<float>() * r * r * r;
}

}  // namespace Engine
