/*
 * Decides when a subscriber's gift is due, announces it on the event bus and pays it when the
 * claim event comes back. The due check runs at start-up, on the date-time event if nothing was
 * due at start-up, and on each active scene change. Ownership is asked of the store manager every
 * time, while the last claim moment comes from the save data. Inject must run before Initialize,
 * which uses the resolved managers at once.
 */
#include "monetisation/VipManager.h"

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/io/PreferencesStore.h"
#include "monetisation/AnalyticDataManager.h"
#include "monetisation/InAppManager.h"
#include "monetisation/ResurrectionManager.h"
#include "monetisation/VipSaveData.h"
#include "progression/EconomyManager.h"
#include "progression/ProductConfig.h"
#include "progression/SaveManager.h"
#include "progression/TimeManager.h"

namespace Kerfuzz::Vip {

// The scene callback captures this object, so it must not outlive it. A handle of 0 means
// Initialize never registered one.
VipManager::~VipManager() {
    if (_sceneChanged) Engine::SceneManager::RemoveCallback(_sceneChanged);
}

void VipManager::Inject(Engine::Container& c) {
    _save_manager = &c.Resolve<Save::SaveManager>();
    _in_app_manager = &c.Resolve<IAP::InAppManager>();
    _products_config = &c.Resolve<Shop::ProductConfig>();
    _event_manager = &c.Resolve<EventManager>();
    _economy_manager = &c.Resolve<Economy::EconomyManager>();
    _resurection_manager = c.TryResolve<Resurrection::ResurrectionManager>();
    _time_manager = &c.Resolve<TimeUtils::TimeManager>();
}

void VipManager::Initialize() {
    _event_manager->Subscribe<VipRevardRecived>(this, &VipManager::OnVipRevardRecived);
    // Fetched before the check below, because CanGetDailyReward answers false while the save data
    // is null.
    _save_data = _save_manager->GetSaveData<Save::VipSaveData>();
    if (CanGetDailyReward()) _event_manager->Send<OpenVipRewardPopUp>();
    else _event_manager->Subscribe<Event::DateTimeSettingEvent>(this, &VipManager::OnDateTimeSettings);
    _sceneChanged = Engine::SceneManager::AddActiveSceneChanged([this](Engine::Scene*, Engine::Scene*) { OnSceneChanged(); });
    Engine::Log::Info("VipManager initialized");
}

bool VipManager::IsBoughtVip() const { return _in_app_manager->IsBough(_products_config->VipID); }

std::string VipManager::VipPrice() const { return _in_app_manager->GetPrice(_products_config->VipID); }

bool VipManager::CanGetDailyReward() const {
    if (!IsBoughtVip() || !_save_data) return false;
    const Engine::DateTime last = _save_data->LastRewardDay();
    // The default date means no readable claim is stored, so a first gift is due without waiting
    // for validated time.
    if (last == Engine::DateTime()) return true;
    if (!_time_manager->IsTimeValidate()) return false;
    // Measured from the claim moment, not by calendar day: claimed at 20:00, the next gift is due
    // at 20:00 the following day, not at midnight.
    return _time_manager->GetDateTime() - last >= Engine::TimeSpan::FromDays(1);
}

// Last claim plus one day minus now: claimed at 10:00 and asked at 16:30, it gives 17 hours 30
// minutes.
Engine::TimeSpan VipManager::TimeBeforeReward() const {
    if (!_save_data || _save_data->LastRewardDay() == Engine::DateTime()) return {};
    return _save_data->LastRewardDay() + Engine::TimeSpan::FromDays(1) - _time_manager->GetDateTime();
}

void VipManager::OnVipRevardRecived() {
    // Checked again here: a second tap, or a popup opened before the last claim, pays nothing.
    if (!CanGetDailyReward()) {
        Engine::Log::Warning("VIP daily reward isn't available!!!");
        return;
    }
    // The claim and the money are stored together: neither without the other.
    Engine::PreferencesStore::Instance().RunBatch([&] {
        // From here CanGetDailyReward turns false, which is what refuses a repeated claim.
        _save_data->SetLastRewardDay(_time_manager->GetDateTime());
        _economy_manager->AddHardMoney(DAILY_HARD);
        _economy_manager->AddSoftMoney(DAILY_SOFT);
        _save_manager->ForceSave();
    });
}

void VipManager::OnSceneChanged() {
    if (CanGetDailyReward()) _event_manager->Send<OpenVipRewardPopUp>();
}

void VipManager::OnDateTimeSettings() {
    if (CanGetDailyReward()) _event_manager->Send<OpenVipRewardPopUp>();
}

// The product id is copied into the callback, since the purchase may finish after this method has
// returned. On success the caller's action runs first, then the purchase is reported, and last the
// event lets VipBtn redraw itself.
void VipManager::TryBuyVip(std::function<void()> onSuccess) {
    const std::string id = _products_config->VipID;
    _in_app_manager->BuyProductID(
        id,
        [this, id, onSuccess = std::move(onSuccess)](const IAP::StoreProduct&) {
            if (onSuccess) onSuccess();
            Analytics::ReportPurchase(id, _in_app_manager->GetCurrency(id), _in_app_manager->GetPriceWichoutCurrency(id),
                                      Analytics::PaymentType::Vip);
            _event_manager->Send<OnSuccessBoughtVip>();
        },
        {});
}

}  // namespace Kerfuzz::Vip
