/*
 * Paints a picture or a plain coloured rectangle into an ImGui draw list. Paint first fits the
 * rectangle to the sprite's proportions if asked, then takes one of two paths: a radial fill
 * becomes a triangle fan over RadialOutline, while everything else is an upright rectangle, cut
 * down by FilledRect when filled. Both paths turn positions into texture coordinates against the
 * uncut rectangle, so a partial fill crops the picture instead of squeezing it. The two geometry
 * functions depend on their arguments alone and can be used without an Image.
 */
#include "engine/ui/Image.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "engine/core/SceneLoader.h"
#include "engine/render/Texture.h"
#include "engine/ui/UIFonts.h"
#include "engine/ui/UITextures.h"

namespace Engine::UI {

KERFUZZ_COMPONENT(Image);

namespace {

constexpr float kTau = 6.28318530718f;

ImVec2 V(glm::vec2 p) { return {p.x, p.y}; }

/// Screen direction of a radial origin (y down).
float StartAngle(int origin) {
    // Since y grows downwards, a positive quarter turn points down. Origins outside 1..3 fall back
    // to the bottom.
    switch (origin) {
        case 1: return 0.0f;             // right
        case 2: return -kTau / 4;        // top
        case 3: return kTau / 2;         // left
        default: return kTau / 4;        // bottom
    }
}

/// Where a ray from the centre of the square -1..1 at `angle` leaves it.
glm::vec2 OnSquare(float angle) {
    const glm::vec2 d{std::cos(angle), std::sin(angle)};
    // Dividing by the larger component pushes the point out to the edge: 0 degrees gives (1, 0)
    // and 45 degrees turns (0.71, 0.71) into the corner (1, 1). The divisor cannot reach zero,
    // because a unit vector has a component of at least about 0.71.
    return d / std::max(std::abs(d.x), std::abs(d.y));
}

}  // namespace

// Code that writes fillAmount directly bypasses this clamp, which is why both geometry functions
// clamp again.
void Image::SetFillAmount(float v) { fillAmount = std::clamp(v, 0.0f, 1.0f); }

Rect Image::FilledRect(const Rect& r, FillMethod method, FillOrigin origin, float amount) {
    const float a = std::clamp(amount, 0.0f, 1.0f);
    Rect out = r;
    if (method == FillMethod::Horizontal) {
        out.width = r.width * a;
        // Filling from the right moves the left edge: width 200 at amount 0.25 leaves 50 pixels
        // starting at r.x + 150. Any other origin keeps the left edge in place.
        if (origin == 1) out.x = r.x + r.width - out.width;
    } else if (method == FillMethod::Vertical) {
        out.height = r.height * a;
        if (origin == 0) out.y = r.y + r.height - out.height;  // from the bottom edge (screen y grows down)
    }
    return out;
}

std::vector<glm::vec2> Image::RadialOutline(const Rect& r, FillOrigin origin, float amount, bool clockwise) {
    const float a = std::clamp(amount, 0.0f, 1.0f);
    // A full turn is not a special case, but an empty one is: the caller takes fewer than three
    // points to mean nothing is drawn.
    if (a <= 0 || r.width <= 0 || r.height <= 0) return {};
    // Angles are taken on the rectangle stretched to a square, so a wide image fills like a square one.
    // With y down, growing angles turn clockwise on screen.
    const float dir = clockwise ? 1.0f : -1.0f;
    const float start = StartAngle(origin), sweep = a * kTau;
    std::vector<float> angles{0.0f, sweep};
    // Each corner's t is its turn from the start edge in the fill direction, wrapped into one
    // turn. Corners inside the sweep must become points, or the outline would cut straight across
    // them. From the top, clockwise, at amount 0.5 the sweep is 180 degrees, so the corners at 45
    // and 135 are kept and the outline runs centre, top, top right, bottom right, bottom.
    for (int corner = 0; corner < 4; ++corner) {
        float t = std::fmod((kTau / 8 + static_cast<float>(corner) * kTau / 4 - start) * dir, kTau);
        if (t < 0) t += kTau;
        if (t > 0 && t < sweep) angles.push_back(t);
    }
    std::sort(angles.begin(), angles.end());
    const glm::vec2 c = r.center(), half = r.size() * 0.5f;
    std::vector<glm::vec2> outline{c};
    // Multiplying by the half size stretches the square back to the real rectangle. Points must
    // follow in sorted order for the fan in Paint.
    for (float t : angles) outline.push_back(c + OnSquare(start + dir * t) * half);
    return outline;
}

void Image::Paint(const PaintContext& ctx) const {
    ImDrawList& list = *ctx.list;
    Rect rect = ctx.rect;
    if (preserveAspect && sprite.valid() && rect.width > 0 && rect.height > 0) {
        const float aspect = sprite.rect.z / sprite.rect.w;
        // The width is limited by whichever side is tighter: a square sprite in a 200 x 100
        // rectangle gets w = 100, h = 100 and is centred by moving it 50 pixels right.
        const float w = std::min(rect.width, rect.height * aspect), h = w / aspect;
        rect = {rect.x + (rect.width - w) * 0.5f, rect.y + (rect.height - h) * 0.5f, w, h};
    }
    const ImU32 col = Pack(ctx.color);
    const glm::vec4 uv = sprite.TopLeftBottomRightUV();  // u0 v0 (top-left) .. u1 v1 (bottom-right)
    ImTextureID texture = sprite.valid() ? UITextures::Handle(sprite.texture) : nullptr;
    const ImFontAtlas* atlas = ctx.fonts->atlas();
    auto uvAt = [&](glm::vec2 p) -> ImVec2 {
        // The atlas's white texel leaves just the vertex colour visible, so the fan can draw plain
        // colours too.
        if (!texture) return atlas->TexUvWhitePixel;
        const float fx = rect.width > 0 ? (p.x - rect.x) / rect.width : 0, fy = rect.height > 0 ? (p.y - rect.y) / rect.height : 0;
        return {uv.x + (uv.z - uv.x) * fx, uv.y + (uv.w - uv.y) * fy};
    };

    if (type == Type::Filled && fillMethod == FillMethod::Radial360) {
        const auto outline = RadialOutline(rect, fillOrigin, fillAmount, fillClockwise);
        if (outline.size() < 3) return;
        // Raw primitives join the current draw command, so their texture has to be pushed first
        // and popped afterwards.
        list.PushTextureID(texture ? texture : atlas->TexID);
        const int n = static_cast<int>(outline.size());
        // The reserved counts must match the writes below exactly: a fan of n points has n - 2
        // triangles.
        list.PrimReserve((n - 2) * 3, n);
        // Read after PrimReserve, which may restart the vertex numbering, and before PrimWriteVtx,
        // which advances it.
        const auto base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
        for (glm::vec2 p : outline) list.PrimWriteVtx(V(p), uvAt(p), col);
        for (int i = 1; i + 1 < n; ++i) {
            list.PrimWriteIdx(base);
            list.PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
            list.PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
        }
        list.PopTextureID();
        return;
    }
    const Rect shown = type == Type::Filled ? FilledRect(rect, fillMethod, fillOrigin, fillAmount) : rect;
    if (shown.width <= 0 || shown.height <= 0) return;
    const float rounding = type == Type::Simple ? cornerRadius * ctx.pixelsPerUnit : 0.0f;
    if (!texture) {
        // A picture that could not be read shows a neutral grey tile, not a tinted white block.
        const ImU32 fill = sprite.name.empty() ? col : Pack({0.55f, 0.55f, 0.6f, 0.85f * ctx.color.a});
        list.AddRectFilled(V(shown.min()), V(shown.max()), fill, rounding);
        return;
    }
    const ImVec2 uv0 = uvAt(shown.min()), uv1 = uvAt(shown.max());
    if (rounding > 0)
        list.AddImageRounded(texture, V(shown.min()), V(shown.max()), uv0, uv1, col, rounding);
    else
        list.AddImage(texture, V(shown.min()), V(shown.max()), uv0, uv1, col);
}

void Image::Read(ComponentReader& r) {
    Graphic::Read(r);
    std::string name;
    if (r.Field("sprite", name) && !name.empty()) SetSprite(name);
    int t = 0;
    // Enum values arrive as plain integers and are checked before the cast, so a value without a
    // name is reported and the previous setting stays.
    if (r.Field("imageType", t)) {
        if (t == 0 || t == 3) type = static_cast<Type>(t);
        else r.FieldError("imageType", "expected 0 (Simple) or 3 (Filled)");
    }
    int m = 0;
    if (r.Field("fillMethod", m)) {
        if (m == 0 || m == 1 || m == 4) fillMethod = static_cast<FillMethod>(m);
        else r.FieldError("fillMethod", "expected 0 (Horizontal), 1 (Vertical) or 4 (Radial360)");
    }
    r.Field("fillOrigin", fillOrigin);
    float amount = fillAmount;
    if (r.Field("fillAmount", amount)) SetFillAmount(amount);
    r.Field("fillClockwise", fillClockwise);
    r.Field("preserveAspect", preserveAspect);
    r.Field("cornerRadius", cornerRadius);
}

}  // namespace Engine::UI
