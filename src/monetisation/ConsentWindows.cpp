/*
 * Shows and hides the consent and rate-us UI in response to events, and passes button clicks on to
 * a manager or as events. Both windows subscribe in Inject, choose their first visibility in Awake
 * and unsubscribe in OnDestroy, so a hidden window can still be opened by a later event. The menu
 * button never touches the rate-us window: it sends the open event, and its own visibility follows
 * what the manager reports.
 */
#include "monetisation/ConsentWindows.h"

#include "core/DeploymentSettings.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Button.h"
#include "monetisation/AdManager.h"
#include "monetisation/RateUsManager.h"

namespace Kerfuzz::UI {

KERFUZZ_COMPONENT(GDPRWindow);
KERFUZZ_COMPONENT(PrivacyBtn);
KERFUZZ_COMPONENT(RateUsWindow);
KERFUZZ_COMPONENT(OpenRateUsWindow);

// ---- consent ----

void GDPRWindow::Read(Engine::ComponentReader& r) { r.Ref("acceptButton", acceptButton, true); }

void GDPRWindow::Inject(Engine::Container& c) {
    _eventManager = &c.Resolve<EventManager>();
    // May be null: the window then starts hidden and can still be opened by the event.
    _adManager = c.TryResolve<Ad::AdManager>();
    _eventManager->Subscribe<Event::OpenGDPRAcceptEvent>(this, &GDPRWindow::Show);
}

void GDPRWindow::Awake() {
    if (acceptButton) acceptButton->onClick.AddListener([this] { AcceptGDPR(); });
    // A request made before this window was loaded is still open: show it now.
    gameObject().SetActive(_adManager && _adManager->IsGDPRRequested());
}

void GDPRWindow::Show() {
    // If the object is already destroyed, the handler drops its own subscription instead of
    // activating it.
    if (gameObject().IsDestroyed()) {
        _eventManager->Unsubscribe<Event::OpenGDPRAcceptEvent>(this, &GDPRWindow::Show);
        return;
    }
    gameObject().SetActive(true);
}

void GDPRWindow::OnDestroy() {
    // Null when Inject has not run, in which case nothing was subscribed.
    if (_eventManager) _eventManager->Unsubscribe<Event::OpenGDPRAcceptEvent>(this, &GDPRWindow::Show);
}

void GDPRWindow::AcceptGDPR() {
    _eventManager->Send<Event::GDPRAcceptEvent>();
    gameObject().SetActive(false);
}

void PrivacyBtn::_on_click() { Engine::Platform::UrlOpener::Open(DeploymentSettings::Get("PrivacyPolicyUrl")); }

// ---- rate-us ----

void RateUsWindow::Read(Engine::ComponentReader& r) {
    r.Ref("CancelButton", CancelButton, true);
    r.Ref("CloseButton", CloseButton, true);
    r.Ref("AcceptButton", AcceptButton, true);
}

void RateUsWindow::Inject(Engine::Container& c) {
    _rateUsManager = &c.Resolve<RateUs::RateUsManager>();
    _eventManager = &c.Resolve<EventManager>();
    // Asked here and applied in Awake, so the first visibility is the manager's answer at
    // injection time.
    _showOnAwake = _rateUsManager->IsNeedShow();
    _eventManager->Subscribe<Event::RateUsOpenEvent>(this, &RateUsWindow::OnOpen);
}

void RateUsWindow::Awake() { gameObject().SetActive(_showOnAwake); }

void RateUsWindow::Start() {
    auto wire = [this](Engine::UI::Button* b, void (RateUs::RateUsManager::*action)()) {
        if (!b) return;
        // Clearing first leaves a single listener, so one click runs the manager's action once,
        // and then the window hides. The action is captured by value because the parameters of
        // wire are gone by the time of a click.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([this, action] {
            (_rateUsManager->*action)();
            gameObject().SetActive(false);
        });
    };
    wire(CancelButton, &RateUs::RateUsManager::Cancel);
    wire(CloseButton, &RateUs::RateUsManager::Close);
    wire(AcceptButton, &RateUs::RateUsManager::OpenPage);
}

void RateUsWindow::OnOpen() {
    if (gameObject().IsDestroyed()) {
        _eventManager->Unsubscribe<Event::RateUsOpenEvent>(this, &RateUsWindow::OnOpen);
        return;
    }
    gameObject().SetActive(true);
}

void RateUsWindow::OnDestroy() {
    if (_eventManager) _eventManager->Unsubscribe<Event::RateUsOpenEvent>(this, &RateUsWindow::OnOpen);
}

void OpenRateUsWindow::Inject(Engine::Container& c) {
    // This override replaces the base injection, so it has to call it; _event_manager, used below,
    // is an inherited member.
    baseBtnClickHelper::Inject(c);
    _rateUsManager = &c.Resolve<RateUs::RateUsManager>();
}

void OpenRateUsWindow::Start() {
    // Covers decisions made before this button started; the subscription covers later ones.
    Refresh();
    _event_manager->Subscribe<Event::RateUsDecisionEvent>(this, &OpenRateUsWindow::Refresh);
}

void OpenRateUsWindow::Refresh() { gameObject().SetActive(!_rateUsManager->IsRateUsHide()); }

void OpenRateUsWindow::OnDestroy() {
    if (_event_manager) _event_manager->Unsubscribe<Event::RateUsDecisionEvent>(this, &OpenRateUsWindow::Refresh);
}

void OpenRateUsWindow::_on_click() { _event_manager->Send<Event::RateUsOpenEvent>(); }

}  // namespace Kerfuzz::UI
