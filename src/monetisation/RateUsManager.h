#pragma once
// The rate-us prompt: won levels are counted (outside the cool-down after a decline) until the
// prompt is due; accepting opens the game's store page and ends the prompt for good.
#include <cstdint>

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

class EventManager;
struct RateUsConfigsLoadedEvent;

namespace Kerfuzz::Save {
class SaveManager;
class RateUsSaveData;
}  // namespace Kerfuzz::Save
namespace Kerfuzz::TimeUtils {
class TimeManager;
}
namespace Kerfuzz::Analytics {
class AnalyticDataManager;
}
namespace Kerfuzz::Event {
struct FinishLevel;
}

namespace Kerfuzz::RateUs {

struct RateUsConfig;

class RateUsManager : public Engine::IInitializable {
public:
    void Inject(Engine::Container& container);
    void Initialize() override;

    /// The prompt is due.
    bool IsNeedShow() const { return _isNeedShow; }
    /// The player accepted once; the prompt and its button stay hidden.
    bool IsRateUsHide() const;
    /// Accept: opens the store page.
    void OpenPage();
    void Cancel();
    void Close();

    /// Won levels counted since start-up or the last decision.
    int32_t CountedLevels() const { return _countLevel; }
    const RateUsConfig& Config() const { return *_config; }

private:
    void OnFinishLevel(Event::FinishLevel& e);
    void OnConfigsLoaded(RateUsConfigsLoadedEvent& e);
    void Decline(int rateResult);

    bool _isNeedShow = false;
    Save::SaveManager* _saveManager = nullptr;
    EventManager* _eventManager = nullptr;
    Analytics::AnalyticDataManager* _analyticDataManager = nullptr;
    TimeUtils::TimeManager* _timeManager = nullptr;
    RateUsConfig* _config = nullptr;
    Save::RateUsSaveData* _saveData = nullptr;
    int32_t _countLevel = 0;
};

}  // namespace Kerfuzz::RateUs
