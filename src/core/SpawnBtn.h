#pragma once
// Test button of the main menu: each click puts one more copy of a template into the scene.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"

namespace Engine::UI {
class Text;
}

namespace Kerfuzz::Level {

class SpawnBtn : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(SpawnBtn)

    Engine::Prefab prefab;
    Engine::UI::Text* countText = nullptr;
    int count = 0;

    void Read(Engine::ComponentReader& r) override;
    void Awake() override;
    void OnClick();
};

}  // namespace Kerfuzz::Level
