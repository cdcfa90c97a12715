#pragma once
// Calls listeners for chosen pointer events on its object (a press, a release, a click, entering,
// leaving, dragging, the wheel), for objects that are not controls of their own.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UIEvent.h"

namespace Engine::UI {

enum class EventTriggerType : int32_t {
    PointerEnter = 0, PointerExit = 1, PointerDown = 2, PointerUp = 3, PointerClick = 4,
    Drag = 5, Scroll = 7, BeginDrag = 13, EndDrag = 14,
};

class EventTrigger final : public Component,
                           public IPointerEnterHandler,
                           public IPointerExitHandler,
                           public IPointerDownHandler,
                           public IPointerUpHandler,
                           public IPointerClickHandler,
                           public IBeginDragHandler,
                           public IDragHandler,
                           public IEndDragHandler,
                           public IScrollHandler {
public:
    KERFUZZ_COMPONENT_TYPE(EventTrigger)

    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        UIEvent<const PointerEventData&> callback;
    };
    std::vector<Entry> triggers;

    /// The entry for `type`, added when missing.
    Entry& Add(EventTriggerType type);

    void OnPointerEnter(const PointerEventData& e) override { Fire(EventTriggerType::PointerEnter, e); }
    void OnPointerExit(const PointerEventData& e) override { Fire(EventTriggerType::PointerExit, e); }
    void OnPointerDown(const PointerEventData& e) override { Fire(EventTriggerType::PointerDown, e); }
    void OnPointerUp(const PointerEventData& e) override { Fire(EventTriggerType::PointerUp, e); }
    void OnPointerClick(const PointerEventData& e) override { Fire(EventTriggerType::PointerClick, e); }
    void OnBeginDrag(const PointerEventData& e) override { Fire(EventTriggerType::BeginDrag, e); }
    void OnDrag(const PointerEventData& e) override { Fire(EventTriggerType::Drag, e); }
    void OnEndDrag(const PointerEventData& e) override { Fire(EventTriggerType::EndDrag, e); }
    void OnScroll(const PointerEventData& e) override { Fire(EventTriggerType::Scroll, e); }

    /// Scene data: "triggers": [event ids] makes the entries (listeners are added in code).
    void Read(ComponentReader& r) override;

private:
    void Fire(EventTriggerType type, const PointerEventData& e) const;
};

}  // namespace Engine::UI
