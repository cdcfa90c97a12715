#pragma once
// Base of everything a canvas draws (images, texts). A graphic is also what pointers hit: with
// raycastTarget on, its rectangle catches pointers and blocks whatever lies below it.
#include <glm/vec4.hpp>

#include <string_view>

#include "engine/core/Component.h"
#include "engine/ui/Rect.h"

struct ImDrawList;

namespace Engine::UI {

class RectTransform;
class UIFonts;

/// What a graphic needs to draw itself.
struct PaintContext {
    ImDrawList* list = nullptr;
    Rect rect;               ///< screen pixels, top-left origin
    glm::vec4 color{1.0f};   ///< the graphic's colour with tints and group alpha applied
    const UIFonts* fonts = nullptr;
    float pixelsPerUnit = 1; ///< canvas scale at this graphic (text sizes are canvas units)
};

class Graphic : public Component {
public:
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget = true;
    /// Multiplier set by a control for its state (normal, highlighted, pressed, disabled).
    glm::vec4 stateTint{1.0f, 1.0f, 1.0f, 1.0f};

    RectTransform& rectTransform() const;
    virtual void Paint(const PaintContext& context) const = 0;

    void Awake() override;
    void Read(ComponentReader& r) override;

    /// Reads a colour written as [r, g, b, a] (0..1) or "#RRGGBB" / "#RRGGBBAA".
    static bool ReadColor(ComponentReader& r, const char* field, glm::vec4& out);
    /// Packs a 0..1 colour for the draw list.
    static uint32_t Pack(const glm::vec4& c);

private:
    mutable RectTransform* rect_ = nullptr;
};

}  // namespace Engine::UI
