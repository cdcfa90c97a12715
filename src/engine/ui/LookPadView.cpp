/*
 * Passes pointer events on to the LookPad that Awake looks up on the same object, and paints the
 * touch area.
 */
#include "engine/ui/LookPadView.h"

#include <imgui.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/LookPad.h"

namespace Engine::UI {

KERFUZZ_COMPONENT(LookPadView);

void LookPadView::Awake() {
    Graphic::Awake();
    pad_ = GetComponent<LookPad>();
    // A missing pad is logged once here; the handlers then ignore their events.
    if (!pad_) Log::Error("LookPadView on {0} has no LookPad beside it", gameObject().Path());
}

void LookPadView::OnPointerDown(const PointerEventData& e) {
    if (pad_) pad_->PointerDown(e.position);
}

void LookPadView::OnDrag(const PointerEventData& e) {
    if (pad_) pad_->Drag(e.position);
}

void LookPadView::OnPointerUp(const PointerEventData&) {
    if (pad_) pad_->PointerUp();
}

void LookPadView::Paint(const PaintContext& ctx) const {
    // The corner radius of 12 is in screen pixels and does not follow the canvas scale.
    ctx.list->AddRectFilled({ctx.rect.x, ctx.rect.y}, {ctx.rect.x + ctx.rect.width, ctx.rect.y + ctx.rect.height}, Pack(ctx.color), 12);
}

}  // namespace Engine::UI
