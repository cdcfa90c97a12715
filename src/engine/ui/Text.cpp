/*
 * Lays out and draws a string in the rectangle of its graphic. Paint picks a font size in canvas
 * units, scales it to pixels, breaks the text into lines and places each by the alignment.
 * PreferredSize and FittedSize measure with the same style, wrapping and line spacing settings, so
 * that measured and drawn sizes agree.
 */
#include "engine/ui/Text.h"

#include <imgui.h>

#include <algorithm>

#include "engine/core/SceneLoader.h"
#include "engine/ui/UIFonts.h"

namespace Engine::UI {

KERFUZZ_COMPONENT(Text);

glm::vec2 Text::PreferredSize(const UIFonts* fonts, float wrapWidth) const {
    if (!fonts) return {0, 0};
    const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    // A width of 0 is passed when lines may overflow, here as in the other font calls.
    return fonts->Measure(fontStyle == FontStyle::Bold, fontSize, text, wrap ? wrapWidth : 0, lineSpacing);
}

float Text::FittedSize(const UIFonts& fonts, glm::vec2 box) const {
    if (!resizeTextForBestFit) return fontSize;
    const bool bold = fontStyle == FontStyle::Bold, wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    auto fits = [&](float size) {
        const glm::vec2 m = fonts.Measure(bold, size, text, wrap ? box.x : 0, lineSpacing);
        // Half a unit of tolerance keeps rounding in the measurement from shrinking text that just
        // fits.
        return m.x <= box.x + 0.5f && m.y <= box.y + 0.5f;
    };
    // The lower bound never exceeds fontSize, even if the configured minimum does.
    float lo = std::min(resizeTextMinSize, fontSize), hi = fontSize;
    if (fits(hi)) return hi;
    // Halves the interval between a size assumed to fit and one that doesn't. From 10 to 40,
    // twelve rounds leave a gap of 30 / 4096, under 0.01 units.
    for (int i = 0; i < 12; ++i) {
        const float mid = (lo + hi) * 0.5f;
        (fits(mid) ? lo : hi) = mid;
    }
    // The minimum comes back when nothing larger fits, so text can still exceed the box.
    return lo;
}

void Text::Paint(const PaintContext& ctx) const {
    if (text.empty() || !ctx.fonts || ctx.pixelsPerUnit <= 0) return;
    const UIFonts& fonts = *ctx.fonts;
    const float unit = ctx.pixelsPerUnit;
    const bool bold = fontStyle == FontStyle::Bold, wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    // Fitting happens in canvas units and the result is scaled: a 400 x 100 px box at 2 pixels per
    // unit is tested as 200 x 50, and a fitted size of 20 is drawn at 40 px.
    const float size = FittedSize(fonts, {ctx.rect.width / unit, ctx.rect.height / unit}) * unit;
    const auto lines = fonts.Layout(bold, size, text, wrap ? ctx.rect.width : 0);
    const float lineHeight = size * lineSpacing;
    const glm::vec2 align = AnchorFractions(alignment);
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    // The free height is shared out by the alignment. It is negative for a block taller than the
    // rectangle, which with align.y 0.5 then sticks out equally at both ends.
    float y = ctx.rect.y + (ctx.rect.height - blockHeight) * align.y;
    const ImU32 col = Pack(ctx.color);
    ImFont* font = fonts.font(bold);
    for (const auto& line : lines) {
        const float x = ctx.rect.x + (ctx.rect.width - line.width) * align.x;
        // Centres the glyphs in their line: size 40 with spacing 1.2 gives 48 px lines and a shift
        // of 4 px.
        ctx.list->AddText(font, size, ImVec2(x, y + (lineHeight - size) * 0.5f), col, line.begin, line.end);
        y += lineHeight;
    }
}

void Text::Read(ComponentReader& r) {
    Graphic::Read(r);
    r.Field("text", text);
    r.Field("fontSize", fontSize);
    int a = static_cast<int>(alignment);
    if (r.Field("alignment", a)) {
        if (a >= 0 && a <= 8) alignment = static_cast<TextAnchor>(a);
        else r.FieldError("alignment", "expected 0..8 (UpperLeft .. LowerRight)");
    }
    int wrap = static_cast<int>(horizontalOverflow);
    // Just 1 selects overflow; other numbers mean wrap, without an error.
    if (r.Field("horizontalOverflow", wrap)) horizontalOverflow = wrap == 1 ? HorizontalWrapMode::Overflow : HorizontalWrapMode::Wrap;
    bool bold = false;
    if (r.Field("bold", bold)) fontStyle = bold ? FontStyle::Bold : FontStyle::Normal;
    r.Field("lineSpacing", lineSpacing);
    r.Field("resizeTextForBestFit", resizeTextForBestFit);
    r.Field("resizeTextMinSize", resizeTextMinSize);
}

}  // namespace Engine::UI
