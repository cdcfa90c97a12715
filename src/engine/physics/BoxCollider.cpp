/*
 * Turns a box's size and world scale into a Bullet shape and a volume for the Collider base.
 */
#include "engine/physics/BoxCollider.h"

#include <algorithm>

#include "engine/core/SceneLoader.h"
#include "engine/physics/BulletMath.h"

namespace Engine {

KERFUZZ_COMPONENT(BoxCollider);

void BoxCollider::SetSize(const glm::vec3& size) {
    size_ = size;
    ShapeChanged();
}

void BoxCollider::Read(ComponentReader& reader) {
    Collider::Read(reader);
    reader.Field("size", size_);
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(const glm::vec3& scale) const {
    // Bullet takes half extents. abs copes with mirrored scales and the floor with flat boxes:
    // size (2, 1, 0) at scale (1, -3, 1) gives (1, 1.5, 0.0001).
    const glm::vec3 half = glm::max(glm::abs(size_ * scale) * 0.5f, glm::vec3(1e-4f));
    auto box = std::make_unique<btBoxShape>(detail::ToBt(half));
    // Bullet keeps its margin inside the box; thin boxes need a thinner one.
    box->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
    return box;
}

// Has no such floor, so a flat box has volume 0.
float BoxCollider::Volume(const glm::vec3& scale) const {
    const glm::vec3 s = glm::abs(size_ * scale);
    return s.x * s.y * s.z;
}

}  // namespace Engine
