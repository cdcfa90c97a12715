#pragma once
// Sizes its rectangle to the largest one of a fixed aspect (height / width) that fits in a base frame.
#include <glm/glm.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

namespace Engine::UI {
class RectTransform;
}

namespace Kerfuzz::Character {

class SetPosPreview : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(SetPosPreview)
    float Aspect = 1;
    Engine::UI::RectTransform* BaseRectTransform = nullptr;

    /// The fitted size for a frame of `base` (canvas units); `base` itself when it or Aspect is empty.
    static glm::vec2 Fit(glm::vec2 base, float aspect);

    void Read(Engine::ComponentReader& r) override;
    void Awake() override;
    void OnEnable() override;
    /// Follows a change of the base frame's size.
    void LateUpdate() override;
    void UpdateSize();

private:
    Engine::UI::RectTransform* _rectTransform = nullptr;
    glm::vec2 _lastBase{-1.0f};
};

}  // namespace Kerfuzz::Character
