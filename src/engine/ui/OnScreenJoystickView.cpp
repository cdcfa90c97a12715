/*
 * Draws a joystick and feeds pointer events to the OnScreenJoystick found in Awake. The stick's
 * centre and radius come from this view's laid-out rectangle, and the knob is drawn at the offset
 * the stick reports.
 */
#include "engine/ui/OnScreenJoystickView.h"

#include <imgui.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/OnScreenJoystick.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

KERFUZZ_COMPONENT(OnScreenJoystickView);

void OnScreenJoystickView::Awake() {
    Graphic::Awake();
    stick_ = GetComponent<OnScreenJoystick>();
    if (!stick_) Log::Error("OnScreenJoystickView on {0} has no OnScreenJoystick beside it", gameObject().Path());
}

// Callers must check stick_ first. The radius never drops below one pixel, even for an empty
// rectangle.
void OnScreenJoystickView::Place() const {
    const Rect r = rectTransform().screenRect();
    stick_->centre = r.center();
    stick_->radius = std::max(1.0f, r.width * 0.5f);
}

void OnScreenJoystickView::OnPointerDown(const PointerEventData& e) {
    if (!stick_) return;
    // Updates the geometry before the press is handled, so the stick starts from the current
    // rectangle.
    Place();
    stick_->PointerDown(e.position);
}

void OnScreenJoystickView::OnDrag(const PointerEventData& e) {
    if (stick_) stick_->Drag(e.position);
}

void OnScreenJoystickView::OnPointerUp(const PointerEventData&) {
    if (stick_) stick_->PointerUp();
}

void OnScreenJoystickView::Paint(const PaintContext& ctx) const {
    const glm::vec2 c = ctx.rect.center();
    const float radius = ctx.rect.width * 0.5f;
    ctx.list->AddCircleFilled({c.x, c.y}, radius, Pack(ctx.color), 48);
    ctx.list->AddCircle({c.x, c.y}, radius, Pack({1, 1, 1, 0.5f * ctx.color.a}), 48, 3);
    glm::vec2 knob = c;
    if (stick_) {
        // Repeated on each paint so that the stick follows layout changes before its offset is
        // read.
        Place();
        knob += stick_->KnobOffset();
    }
    glm::vec4 kc = knobColor;
    // The knob fades together with the graphic's own alpha.
    kc.a *= ctx.color.a;
    ctx.list->AddCircleFilled({knob.x, knob.y}, radius * knobScale, Pack(kc), 32);
}

void OnScreenJoystickView::Read(ComponentReader& r) {
    Graphic::Read(r);
    ReadColor(r, "knobColor", knobColor);
    r.Field("knobScale", knobScale);
}

}  // namespace Engine::UI
