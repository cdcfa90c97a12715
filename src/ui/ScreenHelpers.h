#pragma once
// Small components of the menus' screen: a background that ignores the safe area, the screen-size
// monitor, the animated background, and a scroll bar's starting place.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

class EventManager;
namespace Engine::UI {
class RectTransform;
}

namespace Kerfuzz::UI {

/// Sends ChangeOrientationEvent when the screen size changes (checked every physics step). A
/// desktop screen is always landscape, so only a resize counts.
class MonitoringOrientation : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(MonitoringOrientation)
    void Inject(Engine::Container& c) override;
    void OnEnable() override;
    void OnDisable() override;
    void Step();

private:
    EventManager* _eventManager = nullptr;
    glm::vec2 _resolution{0.0f};
};

/// Covers the whole screen although its parent is fitted to the safe area.
class BackIgnoreSafeArea : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(BackIgnoreSafeArea)
    void Inject(Engine::Container& c) override;
    void OnEnable() override;
    void OnDisable() override;
    void Fit();

private:
    EventManager* _eventManager = nullptr;
};

/// Rectangles growing from nothing to MaxScale over and over, each at its own pace.
class BackAnim : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(BackAnim)
    std::vector<Engine::Transform*> Objects;
    float MinTime = 3;
    float MaxTime = 20;
    float MaxScale = 8;

    void Read(Engine::ComponentReader& r) override;
    void OnEnable() override;
    void OnDisable() override;
};

/// Puts the scroll bar on the same object at Position (0..1) when enabled.
class ScrollbarStartPosition : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(ScrollbarStartPosition)
    float Position = 1;
    void Read(Engine::ComponentReader& r) override;
    void OnEnable() override;
};

}  // namespace Kerfuzz::UI
