/*
 * Builds capsules along a chosen axis from a radius and a total height. BuildShape and Volume both
 * start from ScaledRadius and ScaledHeight, so shape and weight agree on the clamped dimensions.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <glm/gtc/constants.hpp>

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/physics/BulletMath.h"

namespace Engine {

KERFUZZ_COMPONENT(CapsuleCollider);

void CapsuleCollider::SetDirection(int direction) {
    if (direction < 0 || direction > 2) {
        Log::Error("CapsuleCollider on '{0}': direction must be 0, 1 or 2 (got {1})", gameObject().Path(), direction);
        return;
    }
    direction_ = direction;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::Read(ComponentReader& reader) {
    Collider::Read(reader);
    reader.Field("radius", radius_);
    reader.Field("height", height_);
    // Read into a local so that a bad value leaves the previous direction in place.
    int direction = direction_;
    if (reader.Field("direction", direction)) {
        if (direction >= 0 && direction <= 2) direction_ = direction;
        else reader.FieldError("direction", "must be 0 (X), 1 (Y) or 2 (Z)");
    }
}

float CapsuleCollider::ScaledRadius(const glm::vec3& scale) const {
    const glm::vec3 s = glm::abs(scale);
    // The ends stay round under uneven scale by taking the larger cross axis: direction 1 with
    // scale (2, 5, 3) multiplies the radius by 3.
    const float cross = direction_ == 0 ? std::max(s.y, s.z) : direction_ == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    return std::max(1e-4f, std::abs(radius_) * cross);
}

float CapsuleCollider::ScaledHeight(const glm::vec3& scale) const {
    // Never less than two radii, which keeps the straight part in BuildShape and Volume from going
    // negative.
    return std::max(std::abs(height_ * scale[direction_]), 2.0f * ScaledRadius(scale));
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(const glm::vec3& scale) const {
    const float r = ScaledRadius(scale);
    // Bullet wants the length between the cap centres, not the total: radius 0.5 and height 2 at
    // scale 1 leave 1.
    const float straight = ScaledHeight(scale) - 2.0f * r;
    if (straight <= 1e-5f) return std::make_unique<btSphereShape>(r);
    switch (direction_) {
        case 0: return std::make_unique<btCapsuleShapeX>(r, straight);
        case 2: return std::make_unique<btCapsuleShapeZ>(r, straight);
        default: return std::make_unique<btCapsuleShape>(r, straight);
    }
}

float CapsuleCollider::Volume(const glm::vec3& scale) const {
    const float r = ScaledRadius(scale);
    const float straight = ScaledHeight(scale) - 2.0f * r;
    // A cylinder plus the two caps as one sphere; the same defaults give about 1.31.
    return glm::pi<float>() * r * r * (straight + 4.0f / 3.0f * r);
}

}  // namespace Engine
