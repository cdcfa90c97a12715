/*
 * Switches the other listed toggles off when one comes on; Toggle itself adds and removes its
 * entries in toggles_.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/core/SceneLoader.h"
#include "engine/ui/Toggle.h"

namespace Engine::UI {

KERFUZZ_COMPONENT(ToggleGroup);

void ToggleGroup::NotifyToggleOn(Toggle& toggle) {
    // Listeners run by SetIsOn may enable, disable or regroup toggles and so change toggles_; the
    // loop walks a copy.
    const auto snapshot = toggles_;
    for (Toggle* t : snapshot)
        if (t != &toggle) t->SetIsOn(false);
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Toggle* t) { return t->isOn(); });
}

void ToggleGroup::Read(ComponentReader& r) { r.Field("allowSwitchOff", allowSwitchOff); }

ToggleGroup::~ToggleGroup() {
    for (Toggle* t : toggles_) t->group_ = nullptr;
}

}  // namespace Engine::UI
