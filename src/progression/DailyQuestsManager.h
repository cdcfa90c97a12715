#pragma once
// Daily quests: a few tasks drawn from the configuration (one per kind) for each period of trusted
// time, counted from the game's events and paid when the player collects a finished task.
#include <memory>
#include <string>
#include <vector>

#include "core/Reward.h"
#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"
#include "progression/DailyQuestsConfig.h"
#include "progression/DailyQuestsSaveData.h"

class EventManager;
namespace Kerfuzz::Save {
class SaveManager;
}
namespace Kerfuzz::Economy {
class EconomyManager;
}
namespace Kerfuzz::Game {
class GameManager;
}
namespace Kerfuzz::Level {
class LevelManager;
}
namespace Kerfuzz::TimeUtils {
class TimeManager;
class Timer;
}  // namespace Kerfuzz::TimeUtils

namespace Kerfuzz::DailyQuests {

class DailyQuestsManager : public Engine::IInitializable {
public:
    DailyQuestsManager();
    ~DailyQuestsManager() override;

    void Inject(Engine::Container& container);
    void Initialize() override;

    /// The current tasks while trusted time is valid, else none.
    std::vector<Save::DailyQuestData> GetDailyQuests() const;
    Save::DailyQuestData* GetDailyQuestData(const std::string& id);
    bool IsGetReward(const std::string& id);
    const Level::SeveralRewards& GetRewards(const std::string& id) const;
    /// Some shown task is finished and not collected.
    bool IsHasNotGetReward() const;
    /// Pays a finished, uncollected task; anything else is refused. True when paid.
    bool AccruingAwards(const std::string& id);
    /// A task is finished: its count reached the quest's actions.
    bool IsFinished(const Save::DailyQuestData& task) const;

    void WinSession();
    void WinRound();
    void WinSpecific();
    void WatchAd();
    void PlaySession();
    void UseEmotion();
    void OpenNewSkin();
    void ReviveYourself();

    /// Draws new tasks now (the end of a period does it).
    void CreateQuests();
    Save::DailyQuestsSaveData* SaveData() const { return _saveData; }

private:
    void CheckProgressQuest(TypeDailyQuest type);
    void TryStart();

    TimeUtils::TimeManager* _timeManager = nullptr;
    EventManager* _eventManager = nullptr;
    Economy::EconomyManager* _economyManager = nullptr;
    Game::GameManager* _gameManager = nullptr;
    Level::LevelManager* _levelManager = nullptr;
    Save::SaveManager* _saveManager = nullptr;
    const DailyQuestsConfig* _config = nullptr;
    Engine::Container* _container = nullptr;
    Save::DailyQuestsSaveData* _saveData = nullptr;
    std::unique_ptr<TimeUtils::Timer> _timer;
};

}  // namespace Kerfuzz::DailyQuests
