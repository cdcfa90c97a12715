#pragma once
// The session result's soft money multiplied: the first time for free, afterwards for a rewarded
// advertisement (once per level). The offered multiplier moves along the configured list with the
// stored refusals.
#include <cstdint>

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

class EventManager;
namespace Kerfuzz::Save {
class SaveManager;
class DoublingRewardSaveData;
}  // namespace Kerfuzz::Save
namespace Kerfuzz::Ad {
class AdManager;
}
namespace Kerfuzz::Level {
class LevelManager;
}

namespace Kerfuzz::DoublingReward {

struct DoublingRewardConfig;

class DoublingRewardManager : public Engine::IInitializable, public Engine::IDisposable {
public:
    static constexpr const char* PLACEMENT = "DoubleReward";

    void Inject(Engine::Container& container);
    void Initialize() override;
    void Dispose() override;

    /// A rewarded ad is ready and the ad doubling was not used in this level.
    bool IsRewardShowReady() const;
    /// The next doubling needs no ad.
    bool IsFree() const;
    /// The multiplier on offer.
    int32_t GetModifiers() const;
    /// Free: DoublingRewardEvent at once (nothing changes until ModifierUse). Else, with an ad
    /// ready, the ad; watched to its end it sends DoublingRewardEvent and ShowRewardedAdEvent.
    void ShowRewardAd();
    /// Takes the doubling that DoublingRewardEvent announced: updates and saves the record and
    /// returns the multiplier that was on offer.
    int32_t ModifierUse();

private:
    void OnStartLevel();

    EventManager* _eventManager = nullptr;
    Save::SaveManager* _saveManager = nullptr;
    Ad::AdManager* _adManager = nullptr;
    Level::LevelManager* _levelManager = nullptr;
    DoublingRewardConfig* _config = nullptr;
    Save::DoublingRewardSaveData* _saveData = nullptr;
    bool _rewardIsAsAvailable = true;
    bool _isRewardShow = false;
};

}  // namespace Kerfuzz::DoublingReward
