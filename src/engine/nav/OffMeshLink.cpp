/*
 * Resolves the two ends of a link to world positions and reads its settings from scene data.
 */
#include "engine/nav/OffMeshLink.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"

namespace Engine {

KERFUZZ_COMPONENT(OffMeshLink);

// A set transform wins; otherwise the local point follows this object's own transform.
glm::vec3 OffMeshLink::startPosition() const {
    return startTransform ? startTransform->position() : transform().TransformPoint(startPoint);
}

glm::vec3 OffMeshLink::endPosition() const {
    return endTransform ? endTransform->position() : transform().TransformPoint(endPoint);
}

void OffMeshLink::Read(ComponentReader& r) {
    r.Ref("startTransform", startTransform);
    r.Ref("endTransform", endTransform);
    r.Field("startPoint", startPoint);
    r.Field("endPoint", endPoint);
    r.Field("biDirectional", biDirectional);
    r.Field("radius", radius);
    r.Field("area", area);
    r.Field("activated", activated);
    // 16 or -1 is reported and replaced by kJumpArea, so Read always leaves an area within 0..15.
    if (area < 0 || area > 15) {
        r.FieldError("area", "an area is 0..15; the link uses 2 (jump)");
        area = kJumpArea;
    }
}

}  // namespace Engine
