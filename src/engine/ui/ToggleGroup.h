#pragma once
// Keeps at most one of its toggles on (exactly one unless allowSwitchOff).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine::UI {

class Toggle;

class ToggleGroup final : public Component {
public:
    KERFUZZ_COMPONENT_TYPE(ToggleGroup)

    bool allowSwitchOff = false;

    /// `toggle` came on: every other toggle of the group goes off.
    void NotifyToggleOn(Toggle& toggle);
    bool AnyTogglesOn() const;
    const std::vector<Toggle*>& toggles() const { return toggles_; }

    void Read(ComponentReader& r) override;
    ~ToggleGroup() override;

private:
    friend class Toggle;
    std::vector<Toggle*> toggles_;
};

}  // namespace Engine::UI
