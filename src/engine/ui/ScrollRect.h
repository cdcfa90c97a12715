#pragma once
// A scroll view: its content (usually taller or wider than the view port) moves under a dragging
// pointer or the mouse wheel, and glides on after a flick. The content never leaves the view port's
// edges. Normalized positions run 0..1: horizontally 0 shows the left end, vertically 0 the bottom end
// and 1 the top. Linked scroll bars follow the content and move it.
#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UIEvent.h"

namespace Engine::UI {

class RectTransform;
class Scrollbar;

class ScrollRect final : public Component,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler,
                         public IScrollHandler,
                         public IPointerDownHandler {
public:
    KERFUZZ_COMPONENT_TYPE(ScrollRect)

    RectTransform* content = nullptr;
    /// The visible window; this object's rectangle unless set.
    RectTransform* viewport = nullptr;
    bool horizontal = true;
    bool vertical = true;
    bool inertia = true;
    /// Share of the glide speed left after one second.
    float decelerationRate = 0.135f;
    /// Canvas units per wheel step.
    float scrollSensitivity = 40;
    Scrollbar* horizontalScrollbar = nullptr;
    Scrollbar* verticalScrollbar = nullptr;
    UIEvent<glm::vec2> onValueChanged;

    glm::vec2 normalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float x);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float y);
    void ScrollToTop() { SetVerticalNormalizedPosition(1); }
    void ScrollToBottom() { SetVerticalNormalizedPosition(0); }
    void ScrollToLeft() { SetHorizontalNormalizedPosition(0); }
    void ScrollToRight() { SetHorizontalNormalizedPosition(1); }
    /// Canvas units per second the content glides at.
    glm::vec2 velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {0, 0}; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void OnScroll(const PointerEventData& e) override;

    void Start() override;
    void LateUpdate() override;
    void Read(ComponentReader& r) override;

private:
    RectTransform& View() const;
    /// Moves the content by `units` (canvas units, y up), kept inside the view port's edges.
    void MoveContent(glm::vec2 units);
    void Changed();
    void SyncScrollbars();
    void LinkScrollbar(Scrollbar* bar, int axis);

    bool dragging_ = false;
    glm::vec2 dragStartPointer_{0.0f};
    glm::vec2 dragStartContent_{0.0f};
    glm::vec2 velocity_{0.0f};
    glm::vec2 lastNormalized_{-1.0f, -1.0f};
};

}  // namespace Engine::UI
