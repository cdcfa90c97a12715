#pragma once
// A connection the mesh cannot see by itself — a jump over a gap, a drop from a ledge — from its start
// to its end, one way unless biDirectional. Read when the NavMeshSurface above it builds; moving it
// afterwards changes nothing until the next build.
//
// Scene data: "startTransform" / "endTransform" (object paths), or "startPoint" / "endPoint" (in this
// object's space, used when the transform is not set); "biDirectional" (default false), "radius"
// (how far each end may lie from the mesh, default 0.5), "area" (0..15, default 2), "activated".
#include <cstdint>
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine {

class OffMeshLink final : public Component {
public:
    KERFUZZ_COMPONENT_TYPE(OffMeshLink)
    static constexpr int kJumpArea = 2;

    Transform* startTransform = nullptr;
    Transform* endTransform = nullptr;
    glm::vec3 startPoint{0.0f};
    glm::vec3 endPoint{0.0f, 0.0f, 1.0f};
    bool biDirectional = false;
    float radius = 0.5f;
    int area = kJumpArea;
    /// Off: left out of the next build.
    bool activated = true;

    glm::vec3 startPosition() const;
    glm::vec3 endPosition() const;

    void Read(ComponentReader& reader) override;
};

}  // namespace Engine
