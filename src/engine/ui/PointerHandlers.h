#pragma once
// What a pointer (the mouse or one finger) does to the UI, and the interfaces of the components that
// want to know. The event system hands each event to every enabled component implementing the
// interface on the first object, from the one hit upwards, that has any.
#include <glm/vec2.hpp>

namespace Engine::UI {

struct PointerEventData {
    /// -1 for the mouse, else the finger id.
    int pointerId = -1;
    /// Screen pixels from the top-left.
    glm::vec2 position{0.0f};
    glm::vec2 pressPosition{0.0f};
    /// Movement since the previous event of this pointer.
    glm::vec2 delta{0.0f};
    /// Wheel steps, positive away from the user.
    float scrollDelta = 0;
    bool dragging = false;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
/// Down and up on the same object, without a drag in between.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& e) = 0;
};
/// A pressed pointer moved past the drag threshold.
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
    /// False: the drag starts with the first movement (sticks and pads), not past the threshold.
    virtual bool UsesDragThreshold() const { return true; }
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& e) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(const PointerEventData& e) = 0;
};

}  // namespace Engine::UI
