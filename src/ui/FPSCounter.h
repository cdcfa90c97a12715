#pragma once
// Shows the lowest frame rate of each half second.
#include <climits>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

namespace Engine::UI {
class Text;
}

namespace Kerfuzz::UI {

class FPSCounter : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(FPSCounter)

    void OnEnable() override;
    void OnDisable() override;
    /// One frame of `unscaledDeltaTime` seconds; a zero or negative time is skipped.
    void Step(float unscaledDeltaTime);
    int Minimum() const { return _min; }

private:
    Engine::UI::Text* Label();
    float _countdown = 0.5f;
    int _min = INT_MAX;
};

}  // namespace Kerfuzz::UI
