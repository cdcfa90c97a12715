#pragma once
// The VIP subscription: whether it is owned (the store answers each time), its price, the purchase,
// and the daily gift a subscriber claims once per 24 hours of trusted time.
#include "engine/core/TimeSpan.h"
#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

#include <functional>
#include <string>

class EventManager;

namespace IAP {
class InAppManager;
}
namespace Kerfuzz::Save {
class SaveManager;
class VipSaveData;
}  // namespace Kerfuzz::Save
namespace Kerfuzz::Shop {
class ProductConfig;
}
namespace Kerfuzz::Economy {
class EconomyManager;
}
namespace Kerfuzz::Resurrection {
class ResurrectionManager;
}
namespace Kerfuzz::TimeUtils {
class TimeManager;
}

namespace Kerfuzz::Vip {

class VipManager : public Engine::IInitializable {
public:
    static constexpr int DAILY_HARD = 100;
    static constexpr int DAILY_SOFT = 300;

    ~VipManager() override;
    void Inject(Engine::Container& container);
    void Initialize() override;

    bool IsBoughtVip() const;
    std::string VipPrice() const;
    /// Owned and never claimed, or owned and 24 hours since the last claim on a trusted clock.
    bool CanGetDailyReward() const;
    /// Until the next gift; zero when none was ever claimed.
    Engine::TimeSpan TimeBeforeReward() const;
    /// Buys the subscription; `onSuccess` runs once it is bought.
    void TryBuyVip(std::function<void()> onSuccess);

    void OnVipRevardRecived();
    void OnSceneChanged();
    void OnDateTimeSettings();

private:
    Save::SaveManager* _save_manager = nullptr;
    IAP::InAppManager* _in_app_manager = nullptr;
    Shop::ProductConfig* _products_config = nullptr;
    EventManager* _event_manager = nullptr;
    Economy::EconomyManager* _economy_manager = nullptr;
    Resurrection::ResurrectionManager* _resurection_manager = nullptr;
    TimeUtils::TimeManager* _time_manager = nullptr;
    Save::VipSaveData* _save_data = nullptr;
    int _sceneChanged = 0;
};

}  // namespace Kerfuzz::Vip
