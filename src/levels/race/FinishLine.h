#pragma once
// The race's finish trigger: a character's collider (tagged "Player") entering it reports the
// character to the race controller.
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Kerfuzz::Level {

class RaceLevelController;

class FinishLine final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(FinishLine)

    void Setting(RaceLevelController* levelController) { _levelController = levelController; }
    void OnTriggerEnter(Engine::Collider& other) override;

private:
    RaceLevelController* _levelController = nullptr;
};

}  // namespace Kerfuzz::Level
