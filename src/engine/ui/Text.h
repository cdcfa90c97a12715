#pragma once
// A UTF-8 text in the UI font: size in canvas units, alignment inside the rectangle, word wrapping or
// overflow, bold, and best fit (shrinks the size until the text fits).
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"

namespace Engine::UI {

class Text final : public Graphic {
public:
    KERFUZZ_COMPONENT_TYPE(Text)

    enum class HorizontalWrapMode : int32_t { Wrap = 0, Overflow = 1 };
    enum class FontStyle : int32_t { Normal = 0, Bold = 1 };

    std::string text;
    float fontSize = 28;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1;
    bool resizeTextForBestFit = false;
    float resizeTextMinSize = 10;

    /// Size (canvas units) the text needs at `wrapWidth` (canvas units, 0: unlimited); zero without fonts.
    glm::vec2 PreferredSize(const UIFonts* fonts, float wrapWidth) const;
    /// The size actually drawn in a rectangle of `box` canvas units (best fit applied).
    float FittedSize(const UIFonts& fonts, glm::vec2 box) const;

    void Paint(const PaintContext& context) const override;
    void Read(ComponentReader& r) override;
};

}  // namespace Engine::UI
