/*
 * Converts between a value, a handle position and a pointer position. Presses and drags go through
 * ValueAt to SetValue, which clamps, moves the handle and notifies listeners; code that mirrors
 * another control uses SetValueWithoutNotify. The handle is placed purely by its anchors along the
 * bar's axis, so it follows when the bar is resized.
 */
#include "engine/ui/Scrollbar.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

KERFUZZ_COMPONENT(Scrollbar);

namespace {
bool Vertical(Scrollbar::Direction d) { return d == Scrollbar::Direction::BottomToTop || d == Scrollbar::Direction::TopToBottom; }
bool Reversed(Scrollbar::Direction d) { return d == Scrollbar::Direction::RightToLeft || d == Scrollbar::Direction::TopToBottom; }
}  // namespace

void Scrollbar::SetValue(float v) { Set(v, true); }
void Scrollbar::SetValueWithoutNotify(float v) { Set(v, false); }

void Scrollbar::Set(float v, bool notify) {
    const float clamped = std::clamp(v, 0.0f, 1.0f);
    // An unchanged value causes no event, so dragging beyond the end of the bar does not repeat
    // the last one.
    if (clamped == value_) return;
    value_ = clamped;
    UpdateHandle();
    if (notify) onValueChanged.Invoke(value_);
}

void Scrollbar::SetSize(float s) {
    size_ = std::clamp(s, 0.0f, 1.0f);
    UpdateHandle();
}

void Scrollbar::UpdateHandle() {
    if (!handleRect) return;
    const int axis = Vertical(direction) ? 1 : 0;
    float lo = value_ * (1.0f - size_);
    // Mirrors the handle for reversed directions. Value 0.25 with size 0.2 starts at 0.2 normally,
    // and at 1 - 0.2 - 0.2 = 0.6 when reversed.
    if (Reversed(direction)) lo = 1.0f - size_ - lo;
    handleRect->anchorMin[axis] = lo;
    handleRect->anchorMax[axis] = lo + size_;
}

float Scrollbar::ValueAt(glm::vec2 p) const {
    const Rect bar = RectTransform::Of(gameObject()).screenRect();
    const bool vertical = Vertical(direction);
    const float length = vertical ? bar.height : bar.width;
    const float free = length * (1.0f - size_);
    // A handle that fills the bar has nowhere to go, so the value stays and the division below is
    // avoided.
    if (free <= 0) return value_;
    // Screen y grows downwards: "bottom to top" counts from the bar's lower edge.
    float along = vertical ? bar.y + bar.height - p.y : p.x - bar.x;
    if (Reversed(direction)) along = length - along;
    // Half the handle is subtracted to centre it on the pointer. On a 200 px bar with size 0.2,
    // 160 px are free and a press at 100 gives (100 - 20) / 160 = 0.5. Results near the ends can
    // leave 0..1; Set clamps them.
    return (along - length * size_ * 0.5f) / free;
}

void Scrollbar::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetValue(ValueAt(e.position));
}

void Scrollbar::OnDrag(const PointerEventData& e) {
    if (IsInteractable()) SetValue(ValueAt(e.position));
}

void Scrollbar::Read(ComponentReader& r) {
    Selectable::Read(r);
    r.Ref("handleRect", handleRect);
    int d = 0;
    if (r.Field("direction", d)) {
        if (d >= 0 && d <= 3) direction = static_cast<Direction>(d);
        else r.FieldError("direction", "expected 0..3 (LeftToRight, RightToLeft, BottomToTop, TopToBottom)");
    }
    float v = 0;
    // Written directly, without an event or a handle update; Start places the handle.
    if (r.Field("value", v)) value_ = std::clamp(v, 0.0f, 1.0f);
    if (r.Field("size", v)) size_ = std::clamp(v, 0.0f, 1.0f);
}

}  // namespace Engine::UI
