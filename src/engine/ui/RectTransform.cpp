/*
 * Turns requests about size and place into anchors, pivot, offset and size delta. The conversions
 * rely on the parent rectangle and unit scale that the last layout stored through SetComputed, so
 * they need a layout first, and screenRect() keeps its old value until the next one.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/Canvas.h"

namespace Engine::UI {

KERFUZZ_COMPONENT(RectTransform);

RectTransform& RectTransform::Of(GameObject& go) {
    if (auto* rt = go.GetComponent<RectTransform>()) return *rt;
    return go.AddComponent<RectTransform>();
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = axis == Axis::Horizontal ? 0 : 1;
    // The anchors' span already supplies part of the size. Parent 800 px at scale 2 is 400 units;
    // anchors 0.25 and 0.75 span 200, so size 300 stores a delta of 100.
    const float parentSize = (i == 0 ? parentScreenRect_.width : parentScreenRect_.height) / unitScale_[i];
    sizeDelta[i] = size - parentSize * (anchorMax[i] - anchorMin[i]);
}

Rect RectTransform::rect() const {
    return {-pivot.x * localSize_.x, -pivot.y * localSize_.y, localSize_.x, localSize_.y};
}

Canvas* RectTransform::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

void RectTransform::CoverScreenRect(const Rect& screen) {
    // Fixed anchors at the parent's bottom-left corner; the parent rectangle is in screen pixels (y down).
    anchorMin = anchorMax = {0, 0};
    pivot = {0.5f, 0.5f};
    const glm::vec2 parentBottomLeft{parentScreenRect_.x, parentScreenRect_.y + parentScreenRect_.height};
    const glm::vec2 centre = screen.center();
    anchoredPosition = {(centre.x - parentBottomLeft.x) / unitScale_.x, (parentBottomLeft.y - centre.y) / unitScale_.y};
    sizeDelta = {screen.width / unitScale_.x, screen.height / unitScale_.y};
}

void RectTransform::Read(ComponentReader& r) {
    r.Field("anchorMin", anchorMin);
    r.Field("anchorMax", anchorMax);
    r.Field("pivot", pivot);
    r.Field("anchoredPosition", anchoredPosition);
    r.Field("sizeDelta", sizeDelta);
    bool stretch = false;
    // Comes last because it overwrites the anchors, offset and size delta read above; the pivot
    // stays.
    if (r.Field("stretch", stretch) && stretch) Stretch();
}

}  // namespace Engine::UI
