#pragma once
// The strip over every main-scene window: the open window's header and the two balances.
#include <optional>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "ui/WindowManager.h"

class EventManager;
namespace Engine::UI {
class Text;
}
namespace Kerfuzz::Economy {
class EconomyManager;
}

namespace Kerfuzz::UI {

struct OnWindowChanged;

class TopPanel : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(TopPanel)
    Engine::UI::Text* HeaderText = nullptr;
    Engine::UI::Text* SoftMoneyText = nullptr;
    Engine::UI::Text* HardMoneyText = nullptr;

    void Read(Engine::ComponentReader& r) override;
    void Inject(Engine::Container& c) override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    /// Sets the header's term key and redraws it.
    void SetHeader(std::optional<std::string> headerKey);
    const std::optional<std::string>& HeaderKey() const { return _headerLocKey; }

private:
    void OnWindowChanged(UI::OnWindowChanged& e);
    void UpdateMoney();
    void RedrawHeader();

    EventManager* _eventManager = nullptr;
    Economy::EconomyManager* _economyManager = nullptr;
    WindowManager::Settings* _windows_settings = nullptr;
    std::optional<std::string> _headerLocKey;
};

}  // namespace Kerfuzz::UI
