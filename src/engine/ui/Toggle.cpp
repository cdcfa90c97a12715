/*
 * Keeps a switch's value, its graphic and its group in step. Clicks and SetIsOn go through Set,
 * which stores the value, shows or hides the graphic, lets the group switch the others off, then
 * calls the listeners. A toggle is listed in its group while enabled: OnEnable and SetGroup add
 * it, OnDisable and OnDestroy take it out.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/core/SceneLoader.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace Engine::UI {

KERFUZZ_COMPONENT(Toggle);

void Toggle::SetIsOn(bool value) { Set(value, true); }
void Toggle::SetIsOnWithoutNotify(bool value) { Set(value, false); }

void Toggle::Set(bool value, bool notify) {
    if (value == isOn_) return;
    // Stored before the group and the listeners are called, so both read the new value from isOn.
    isOn_ = value;
    ShowGraphic();
    if (isOn_ && group_ && isActiveAndEnabled()) group_->NotifyToggleOn(*this);
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic() const {
    if (graphic) graphic->SetEnabled(isOn_);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (group_ == group) return;
    if (group_) std::erase(group_->toggles_, this);
    group_ = group;
    // A disabled toggle just remembers the group; OnEnable lists it later.
    if (group_ && isActiveAndEnabled()) {
        group_->toggles_.push_back(this);
        if (isOn_) group_->NotifyToggleOn(*this);
    }
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    if (isOn_ && group_ && !group_->allowSwitchOff) return;  // a group's chosen toggle is switched off by choosing another
    SetIsOn(!isOn_);
}

// Read fills isOn_ without going through Set, so the graphic is brought in line here.
void Toggle::Start() { ShowGraphic(); }

void Toggle::OnEnable() {
    if (group_ && std::find(group_->toggles_.begin(), group_->toggles_.end(), this) == group_->toggles_.end()) {
        group_->toggles_.push_back(this);
        if (isOn_) group_->NotifyToggleOn(*this);
    }
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (group_) std::erase(group_->toggles_, this);
}

void Toggle::OnDestroy() {
    if (group_) std::erase(group_->toggles_, this);
    group_ = nullptr;
}

void Toggle::Read(ComponentReader& r) {
    Selectable::Read(r);
    r.Field("isOn", isOn_);
    r.Ref("graphic", graphic);
    r.Ref("group", group_);
}

}  // namespace Engine::UI
