#pragma once
// Shows its object only while one of the listed windows is open.
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "ui/MainSceneWindows.h"

class EventManager;

namespace Kerfuzz::UI {

struct OnWindowChanged;

class ShowObjHelper : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(ShowObjHelper)
    std::vector<MainSceneWindows> TypeWindowOpens;

    void Read(Engine::ComponentReader& r) override;
    /// Subscribes and hides the object until a listed window opens.
    void Inject(Engine::Container& c) override;
    void OnDestroy() override;
    void OnWindowChanged(UI::OnWindowChanged& e);

private:
    EventManager* _eventManager = nullptr;
};

}  // namespace Kerfuzz::UI
