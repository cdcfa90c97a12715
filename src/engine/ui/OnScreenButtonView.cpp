/*
 * Connects a round button drawn on screen to the OnScreenButton found in Awake. Pointer events
 * change the button's state, and Paint reads that state back to choose the colour, so the view
 * keeps no pressed flag of its own.
 */
#include "engine/ui/OnScreenButtonView.h"

#include <imgui.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/OnScreenButton.h"
#include "engine/ui/UIFonts.h"
#include "engine/ui/UITextures.h"

namespace Engine::UI {

KERFUZZ_COMPONENT(OnScreenButtonView);

void OnScreenButtonView::Awake() {
    Graphic::Awake();
    button_ = GetComponent<OnScreenButton>();
    if (!button_) Log::Error("OnScreenButtonView on {0} has no OnScreenButton beside it", gameObject().Path());
}

void OnScreenButtonView::OnPointerDown(const PointerEventData&) {
    if (button_) button_->PointerDown();
}

void OnScreenButtonView::OnPointerUp(const PointerEventData&) {
    if (button_) button_->PointerUp();
}

void OnScreenButtonView::Paint(const PaintContext& ctx) const {
    const bool held = button_ && button_->IsPressed();
    // Multiplied channel by channel, alpha included, so the default pressedColor darkens to 70
    // percent.
    glm::vec4 col = held ? ctx.color * pressedColor : ctx.color;
    const glm::vec2 c = ctx.rect.center();
    // The shorter side decides, which keeps the circle inside a rectangle that is not square.
    const float radius = std::min(ctx.rect.width, ctx.rect.height) * 0.5f;
    ctx.list->AddCircleFilled({c.x, c.y}, radius, Pack(col), 40);
    ctx.list->AddCircle({c.x, c.y}, radius, Pack({1, 1, 1, 0.6f * ctx.color.a}), 40, 3);
    // An icon takes precedence over the label. At radius 50 it is a 60-pixel square, whose corners
    // stay within the circle.
    if (icon.valid()) {
        const glm::vec4 uv = icon.TopLeftBottomRightUV();
        const float half = radius * 0.6f;
        ctx.list->AddImage(UITextures::Handle(icon.texture), {c.x - half, c.y - half}, {c.x + half, c.y + half}, {uv.x, uv.y},
                           {uv.z, uv.w}, Pack({1, 1, 1, ctx.color.a}));
    } else if (!label.empty() && ctx.fonts) {
        // Converted to pixels before measuring, because the centring below needs the size at which
        // the text is drawn.
        const float size = fontSize * ctx.pixelsPerUnit;
        const glm::vec2 m = ctx.fonts->Measure(true, size, label, 0);
        ctx.list->AddText(ctx.fonts->font(true), size, {c.x - m.x * 0.5f, c.y - m.y * 0.5f}, Pack({1, 1, 1, ctx.color.a}),
                          label.c_str());
    }
}

void OnScreenButtonView::Read(ComponentReader& r) {
    Graphic::Read(r);
    r.Field("label", label);
    std::string iconName;
    if (r.Field("icon", iconName) && !iconName.empty()) icon = Sprite::Load(iconName);
    ReadColor(r, "pressedColor", pressedColor);
    r.Field("fontSize", fontSize);
}

}  // namespace Engine::UI
