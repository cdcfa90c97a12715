#pragma once
// Computes every rectangle of every enabled canvas, top-down: safe areas, content fitters and layout
// groups first, then each child inside its parent. It also lists the graphics in drawing order with
// their clipping and group alpha, which both the painter and the pointer hit test walk.
#include <cstdint>
#include <vector>

#include "engine/ui/Rect.h"

namespace Engine::UI {

class Graphic;
class RectTransform;
class UIFonts;

class LayoutPass {
public:
    struct Drawable {
        Graphic* graphic = nullptr;
        Rect clip;                 ///< screen pixels; whole screen when nothing clips
        float alpha = 1;           ///< product of the canvas groups above
        bool raycastable = true;   ///< no canvas group above lets pointers through
        float pixelsPerUnit = 1;
    };

    /// Lays out for a screen of `screen` pixels whose safe area is `safeArea` (screen pixels, top-left).
    static void Run(glm::vec2 screen, const Rect& safeArea, const UIFonts* fonts);
    /// Graphics of the last run, bottom-most first.
    static const std::vector<Drawable>& Drawables();
    /// Canvas units `rect` would like to have: its layout element, layout group or text, else its size.
    static glm::vec2 PreferredSize(RectTransform& rect, const UIFonts* fonts);
};

}  // namespace Engine::UI
