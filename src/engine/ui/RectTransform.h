#pragma once
// The rectangle of a UI object, placed inside its parent's rectangle:
//   anchorMin / anchorMax  fractions of the parent rectangle (0,0 bottom-left .. 1,1 top-right) that the
//                          corners hang from; equal anchors give a fixed-size rectangle
//   sizeDelta              size beyond the anchors' span, in canvas units
//   pivot                  the point (fractions of the own rectangle) that anchoredPosition places and
//                          that scaling and rotation keep still
//   anchoredPosition       offset of the pivot from its anchor reference point, canvas units, y up
// The object's Transform scale scales the rectangle about the pivot (and everything inside it).
// Rectangles are computed by the canvas layout pass; screenRect() is in screen pixels from the top-left.
#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Rect.h"

namespace Engine::UI {

class Canvas;

class RectTransform final : public Component {
public:
    KERFUZZ_COMPONENT_TYPE(RectTransform)

    enum class Axis : int32_t { Horizontal = 0, Vertical = 1 };

    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    /// The RectTransform of `go`, added with defaults when it has none.
    static RectTransform& Of(GameObject& go);

    /// Stretches over the whole parent (anchors 0..1, no size delta, centred).
    void Stretch();
    /// Sets the size along `axis` (canvas units) without moving the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    /// Own rectangle in canvas units relative to the pivot (as of the last layout).
    Rect rect() const;
    /// In screen pixels, top-left origin (as of the last layout).
    const Rect& screenRect() const { return screenRect_; }
    /// Screen pixels per canvas unit for this object's own values.
    glm::vec2 unitScale() const { return unitScale_; }
    /// The canvas drawing this object (null outside any canvas).
    Canvas* canvas() const;
    /// Moves and sizes this rectangle so that it covers `screen` (screen pixels), whatever the parent.
    void CoverScreenRect(const Rect& screen);

    /// Canvas units of the own rectangle before the Transform's scale (as of the last layout).
    glm::vec2 localSize() const { return localSize_; }
    /// The layout pass stores what it computed.
    void SetComputed(const Rect& screen, const Rect& parentScreen, glm::vec2 unitScale, glm::vec2 localSize) {
        screenRect_ = screen;
        parentScreenRect_ = parentScreen;
        unitScale_ = unitScale;
        localSize_ = localSize;
    }

    void Read(ComponentReader& r) override;

private:
    Rect screenRect_;
    Rect parentScreenRect_;          // the rectangle this one was placed in
    glm::vec2 unitScale_{1.0f, 1.0f};
    glm::vec2 localSize_{0.0f, 0.0f};  // canvas units, before the Transform's scale
};

}  // namespace Engine::UI
