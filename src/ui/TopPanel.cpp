/*
 * Keeps the strip's header and balances in step with the event bus. A window change fetches that
 * window's term key from the window settings, SetHeader stores it, and RedrawHeader turns it into
 * text; a language change runs only that last step, on the stored key. Both money events lead to
 * UpdateMoney, which reads both balances anew. Inject has to run before OnEnable, which subscribes
 * through the bus pointer it sets.
 */
#include "ui/TopPanel.h"

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"
#include "engine/ui/Text.h"
#include "progression/EconomyManager.h"
#include "ui/LocalizationWrapper.h"
#include "ui/Window.h"

namespace Kerfuzz::UI {

KERFUZZ_COMPONENT(TopPanel);

void TopPanel::Read(Engine::ComponentReader& r) {
    r.Ref("HeaderText", HeaderText);
    r.Ref("SoftMoneyText", SoftMoneyText);
    r.Ref("HardMoneyText", HardMoneyText);
}

void TopPanel::Inject(Engine::Container& c) {
    _eventManager = &c.Resolve<EventManager>();
    _economyManager = &c.Resolve<Economy::EconomyManager>();
    _windows_settings = &c.Resolve<WindowManager::Settings>();
}

void TopPanel::OnEnable() {
    _eventManager->Subscribe<UI::OnWindowChanged>(this, &TopPanel::OnWindowChanged);
    _eventManager->Subscribe<Event::SoftMoneyUpdateEvent>(this, &TopPanel::UpdateMoney);
    _eventManager->Subscribe<Event::HardMoneyUpdateEvent>(this, &TopPanel::UpdateMoney);
    _eventManager->Subscribe<Event::LocalizationUpdateEvent>(this, &TopPanel::RedrawHeader);
}

// Mirrors OnEnable pair by pair: a subscription added there needs its removal here.
void TopPanel::OnDisable() {
    _eventManager->Unsubscribe<UI::OnWindowChanged>(this, &TopPanel::OnWindowChanged);
    _eventManager->Unsubscribe<Event::SoftMoneyUpdateEvent>(this, &TopPanel::UpdateMoney);
    _eventManager->Unsubscribe<Event::HardMoneyUpdateEvent>(this, &TopPanel::UpdateMoney);
    _eventManager->Unsubscribe<Event::LocalizationUpdateEvent>(this, &TopPanel::RedrawHeader);
}

// Fills in the balances once, without waiting for a money event.
void TopPanel::Start() { UpdateMoney(); }

void TopPanel::UpdateMoney() {
    if (SoftMoneyText) SoftMoneyText->text = std::to_string(_economyManager->SoftMoney());
    if (HardMoneyText) HardMoneyText->text = std::to_string(_economyManager->HardMoney());
}

void TopPanel::OnWindowChanged(UI::OnWindowChanged& e) {
    // A null window, or a type with no row in the table, gives no key.
    SetHeader(e.Window ? _windows_settings->HeaderOf(e.Window->Type()) : std::nullopt);
}

void TopPanel::SetHeader(std::optional<std::string> headerKey) {
    _headerLocKey = std::move(headerKey);
    RedrawHeader();
}

void TopPanel::RedrawHeader() {
    if (!HeaderText) return;
    // Neither an unset key nor an empty one reaches the GetLoc lookup.
    if (!_headerLocKey || _headerLocKey->empty())
        HeaderText->text = _headerLocKey.value_or("");
    else
        HeaderText->text = Localization::LocalizationWrapper::GetLoc(*_headerLocKey);
}

}  // namespace Kerfuzz::UI
