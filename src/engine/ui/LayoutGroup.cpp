/*
 * Converts the top-left, y-down positions used by layout groups into anchored rectangles, and
 * reads the settings groups share.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/SceneLoader.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

void LayoutGroup::Place(RectTransform& child, glm::vec2 topLeft, glm::vec2 size) {
    // With both anchors on the parent's top-left corner, sizeDelta is the whole size. A 100 x 40
    // child with a centred pivot at (10, 20) gets anchoredPosition (60, -40).
    child.anchorMin = child.anchorMax = {0.0f, 1.0f};
    child.sizeDelta = size;
    child.anchoredPosition = {topLeft.x + size.x * child.pivot.x, -(topLeft.y + size.y * (1.0f - child.pivot.y))};
}

void LayoutGroup::ReadCommon(ComponentReader& r) {
    if (r.Has("padding")) {
        // [left, right, top, bottom]
        std::vector<float> p;
        if (r.Field("padding", p) && p.size() == 4) padding = {p[0], p[1], p[2], p[3]};
        else r.FieldError("padding", "expected [left, right, top, bottom]");
    }
    int alignment = static_cast<int>(childAlignment);
    if (r.Field("childAlignment", alignment)) {
        if (alignment >= 0 && alignment <= 8) childAlignment = static_cast<TextAnchor>(alignment);
        else r.FieldError("childAlignment", "expected 0..8");
    }
}

}  // namespace Engine::UI
