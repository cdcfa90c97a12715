/*
 * Keeps each object's local position, rotation and scale and derives world values through the
 * chain of parents. World-space setters convert to local values first, and a pose change marks the
 * whole subtree dirty so that world matrices are rebuilt when next asked for. Reparenting moves
 * the transform between a parent's child list and its scene's root list, and can recompute the
 * local pose so that the object stays put in the world.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace Engine {

glm::quat Euler(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // Applied right to left: z first, then x, then y. ToEuler relies on this order.
    return qy * qx * qz;
}

glm::vec3 ToEuler(const glm::quat& q) {
    // Inverse of Euler(): rotation matrix R = Ry * Rx * Rz.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // For this order the third column's y is -sin(x). Rounding can push it slightly past 1, where
    // asin would return NaN, hence the clamp.
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Near 90 degrees of pitch (from about 89.2), y and z turn about the same axis and can't
        // be told apart, so the whole turn goes to y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
    // Negative angles are moved up a full turn: -30 comes back as 330.
    for (int i = 0; i < 3; ++i)
        if (deg[i] < 0) deg[i] += 360.0f;
    return deg;
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    const float len = glm::length(forward);
    // A direction too short to normalise gives the identity rotation.
    if (len < 1e-6f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 f = forward / len;
    glm::vec3 r = glm::cross(up, f);
    // When up is parallel to forward their cross product vanishes, so another axis stands in: with
    // both at (0, 1, 0), r becomes (0, 0, 1).
    if (glm::length(r) < 1e-6f) r = glm::cross(glm::vec3(0, 0, 1) == f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0), f);
    if (glm::length(r) < 1e-6f) r = glm::vec3(1, 0, 0);
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    // Columns are the images of the x, y and z axes, so local +z ends up pointing along forward.
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

void Transform::MarkDirty() {
    // Children are marked too: their world pose depends on ours.
    if (dirty_) {
        // An already dirty transform still counts the change, and so do its descendants, so the
        // version moves on even when nobody has read the matrix in between.
        ++version_;
        for (Transform* c : children_) c->MarkDirty();
        return;
    }
    dirty_ = true;
    ++version_;
    for (Transform* c : children_) c->MarkDirty();
}

const glm::mat4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        // T * R * S written out: rotation columns scaled, translation in the last column.
        const glm::mat3 r = glm::mat3_cast(localRotation_);
        glm::mat4 local(r[0][0] * localScale_.x, r[0][1] * localScale_.x, r[0][2] * localScale_.x, 0.0f,
                        r[1][0] * localScale_.y, r[1][1] * localScale_.y, r[1][2] * localScale_.y, 0.0f,
                        r[2][0] * localScale_.z, r[2][1] * localScale_.z, r[2][2] * localScale_.z, 0.0f,
                        localPosition_.x, localPosition_.y, localPosition_.z, 1.0f);
        // Asking the parent through the same method refreshes any dirty ancestor first. The
        // parent's matrix goes on the left, so the local pose is applied before it.
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        dirty_ = false;
    }
    return world_;
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const glm::quat& q) {
    localRotation_ = glm::normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    MarkDirty();
}

glm::vec3 Transform::position() const {
    return parent_ ? glm::vec3(localToWorldMatrix()[3]) : localPosition_;
}

glm::quat Transform::rotation() const {
    // Multiplies rotations up the chain instead of reading the matrix, whose columns also carry
    // scale.
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

// A plain product per axis, which can't express the skew of a rotated child under an unevenly
// scaled parent.
glm::vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Transform::SetPosition(const glm::vec3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const glm::quat& q) {
    // Takes the parent's turn out: under a parent at 90 degrees, a world rotation of 120 about the
    // same axis is stored as 30.
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    if (parent_) {
        // Both fields are written directly so that the subtree is marked once, not twice as with
        // two setter calls.
        localPosition_ = parent_->InverseTransformPoint(p);
        localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * q);
    } else {
        localPosition_ = p;
        localRotation_ = glm::normalize(q);
    }
    MarkDirty();
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(glm::inverse(localToWorldMatrix()) * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::TransformVector(const glm::vec3& v) const {
    // A w of 0 leaves out the translation but keeps rotation and scale.
    return glm::vec3(localToWorldMatrix() * glm::vec4(v, 0.0f));
}

void Transform::Translate(const glm::vec3& delta, bool worldSpace) {
    // A local delta is turned by the rotation but not scaled, so its length in world units is
    // kept.
    SetPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, bool worldSpace) {
    const glm::quat r = Euler(eulerDegrees);
    // Multiplying on the left turns about the world axes, on the right about the object's own.
    if (worldSpace) SetRotation(r * rotation());
    else SetLocalRotation(localRotation_ * r);
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& upAxis) {
    SetRotation(LookRotation(target - position(), upAxis));
}

// Leaves the transform in neither a child list nor the root list; SetParent adds it to the new one
// straight afterwards.
void Transform::DetachFromParent() {
    if (parent_) {
        std::erase(parent_->children_, this);
        parent_ = nullptr;
    } else if (Scene* s = gameObject().scene()) {
        s->RemoveRoot(&gameObject());
    }
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (Transform* t = newParent; t; t = t->parent_)
        if (t == this) return;  // would make a cycle
    // The world pose must be read before detaching, as these getters go through parent_.
    const glm::vec3 wp = position();
    const glm::quat wr = rotation();
    const glm::vec3 ws = lossyScale();
    DetachFromParent();
    parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(this);
        if (newParent->gameObject().scene() != gameObject().scene())
            gameObject().MoveToScene(newParent->gameObject().scene());
    } else if (Scene* s = gameObject().scene()) {
        s->AddRoot(&gameObject());
    }
    if (worldPositionStays) {
        if (parent_) {
            localPosition_ = parent_->InverseTransformPoint(wp);
            localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * wr);
            // Divides out the parent's scale: a world scale of 6 under a parent of 2 is stored as
            // 3. An axis where the parent's scale is zero keeps the world value.
            const glm::vec3 ps = parent_->lossyScale();
            localScale_ = glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                                    ps.z != 0 ? ws.z / ps.z : ws.z);
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    // Needed even when the local values are unchanged, since a new parent changes the world pose.
    // The object is told last, once links and pose are in place.
    MarkDirty();
    gameObject().OnParentChanged();
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// Follows child names separated by slashes. The first child with a matching name is taken without
// trying later ones, so of two children "a", a "b" under the second isn't found by "a/b". An empty
// path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& v = parent_->children_;
    std::erase(v, this);
    // Clamped after removal, so the index refers to the list without this child: of three
    // children, one moved to index 5 lands at 2, the end.
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, this);
}

// Relies on the clamp above to turn a huge index into the last place.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

}  // namespace Engine
