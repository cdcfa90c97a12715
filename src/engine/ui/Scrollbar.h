#pragma once
// A scroll bar: value 0..1 places its handle along the bar, size 0..1 is the handle's share of the
// bar. Dragging the handle (or pressing the bar) changes the value and calls onValueChanged.
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace Engine::UI {

class RectTransform;

class Scrollbar final : public Selectable, public IDragHandler {
public:
    KERFUZZ_COMPONENT_TYPE(Scrollbar)

    enum class Direction : int32_t { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    RectTransform* handleRect = nullptr;
    Direction direction = Direction::LeftToRight;
    UIEvent<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float size() const { return size_; }
    void SetSize(float s);

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void Start() override { UpdateHandle(); }
    void Read(ComponentReader& r) override;

private:
    void Set(float v, bool notify);
    void UpdateHandle();
    /// The value that puts the handle's centre under `position`.
    float ValueAt(glm::vec2 position) const;

    float value_ = 0;
    float size_ = 0.2f;
};

}  // namespace Engine::UI
