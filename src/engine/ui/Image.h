#pragma once
// A picture or a plain coloured rectangle (optionally with rounded corners). Filled images show only
// part of themselves: a fraction of their width or height, or a pie slice (radial), for timers and bars.
#include <glm/vec2.hpp>

#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace Engine::UI {

class Image final : public Graphic {
public:
    KERFUZZ_COMPONENT_TYPE(Image)

    enum class Type : int32_t { Simple = 0, Filled = 3 };
    enum class FillMethod : int32_t { Horizontal = 0, Vertical = 1, Radial360 = 4 };
    /// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: where the slice starts, 0 bottom,
    /// 1 right, 2 top, 3 left.
    using FillOrigin = int;

    Sprite sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = 0;
    /// 0..1.
    float fillAmount = 1;
    bool fillClockwise = true;
    /// Keeps the sprite's proportions inside the rectangle.
    bool preserveAspect = false;
    /// Rounded corners for plain colour and simple images, screen pixels per canvas unit applied.
    float cornerRadius = 0;

    void SetSprite(const std::string& assetName) { sprite = Sprite::Load(assetName); }
    void SetFillAmount(float v);

    /// The part of `rect` (screen pixels, y down) a horizontal or vertical fill shows.
    static Rect FilledRect(const Rect& rect, FillMethod method, FillOrigin origin, float amount);
    /// The outline (screen pixels, y down) of a radial fill: the centre, then the boundary from the
    /// start edge round to the end of the slice. Empty for nothing shown.
    static std::vector<glm::vec2> RadialOutline(const Rect& rect, FillOrigin origin, float amount, bool clockwise);

    void Paint(const PaintContext& context) const override;
    void Read(ComponentReader& r) override;
};

}  // namespace Engine::UI
