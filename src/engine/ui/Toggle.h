#pragma once
// An on/off switch: a click flips it and calls onValueChanged with the new value. Its graphic (the
// check mark) shows while it is on. In a group only one toggle is on at a time.
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace Engine::UI {

class ToggleGroup;

class Toggle final : public Selectable, public IPointerClickHandler {
public:
    KERFUZZ_COMPONENT_TYPE(Toggle)

    UIEvent<bool> onValueChanged;
    /// Shown while on.
    Graphic* graphic = nullptr;

    bool isOn() const { return isOn_; }
    /// Changes the value; listeners hear of a change only.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    ToggleGroup* group() const { return group_; }
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(const PointerEventData& e) override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Read(ComponentReader& r) override;

private:
    friend class ToggleGroup;
    void Set(bool value, bool notify);
    void ShowGraphic() const;

    bool isOn_ = false;
    ToggleGroup* group_ = nullptr;
};

}  // namespace Engine::UI
