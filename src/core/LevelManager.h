#pragma once
// The state of the current session: its levels, the levels won, the level being played and what the
// session pays. Chooses the levels of a series so that successive sessions rotate through each stage.
#include <optional>
#include <string>
#include <vector>

#include "core/LevelConfig.h"
#include "core/Reward.h"
#include "engine/core/DateTime.h"
#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

class EventManager;
namespace Kerfuzz::Economy { class EconomyManager; }
namespace Kerfuzz::BattlePass { class BattlePassManager; }
namespace Kerfuzz::Character { class CharactersManager; }
namespace Kerfuzz::Player { class PlayerManager; }
namespace Kerfuzz::Game { class GameManager; }
namespace Kerfuzz::DoublingReward { class DoublingRewardManager; }
namespace Kerfuzz::TimeUtils { class TimeManager; }
namespace Kerfuzz::Analytics { class AnalyticDataManager; }
namespace Kerfuzz::Resurrection { class ResurrectionManager; }

namespace Kerfuzz::Level {

class LevelManager : public Engine::IInitializable {
public:
    enum class StatusSession : int32_t { NoStart = 0, Lose = 1, Win = 2, Progress = 3 };

    /// The icon of one level and its background, for the result window.
    struct ImagesLevel {
        std::string Icon;
        std::string Back;
    };

    /// Stage counters live in the preferences under this pattern ({0} = the stage).
    static constexpr const char* STAGE_KEY = "level_{0}_temp";

    void Inject(Engine::Container& c);
    void Initialize() override;

    const std::string& CurLevel() const { return _curLevel; }
    const std::string& LastLevel() const { return _lastLevel; }
    StatusSession _statusSession = StatusSession::NoStart;  // read directly by the game flow

    bool IsSessionStart() const { return _statusSession == StatusSession::Progress; }
    bool IsSessionLose() const { return _statusSession == StatusSession::Lose; }
    bool IsSessionComplite() const {
        return _statusSession == StatusSession::Lose || _statusSession == StatusSession::Win;
    }
    /// The level being played is the session's last.
    bool IsLastLevel() const { return static_cast<int>(_winLevels.size()) + 1 == _countLevelSession; }
    const CommonLevelInfo* GetCurLevelInfo() const;

    void StartSession();
    void StartLevel(const std::string& levelId);
    void WinLevel();
    void LoseLevel();

    std::vector<SeveralRewards> GetFinalRewards() const;
    std::vector<ImagesLevel> GetImagesLevel() const;
    /// The lost level's pictures when the session was lost, else nothing.
    std::optional<ImagesLevel> GetLevelFallLevel() const;

    const std::vector<std::string>& WinLevels() const { return _winLevels; }
    int CountLevelSession() const { return _countLevelSession; }

    /// Reads or writes the stage counter of stage `k`.
    static int StageCounter(int k);
    static void SetStageCounter(int k, int value);

private:
    void GenerationNewLevel();
    void AccruingAwards();
    void ReportFinish(const char* result);

    std::vector<std::string> _winLevels;
    std::string _curLevel;
    std::string _lastLevel;
    int _countLevelSession = 0;
    Engine::DateTime _timeDurationSession;
    std::vector<SeveralRewards> _reward;

    LevelConfig* _levelConfig = nullptr;
    Economy::EconomyManager* _economyManager = nullptr;
    BattlePass::BattlePassManager* _battlePassManager = nullptr;
    Character::CharactersManager* _charactersManager = nullptr;
    Player::PlayerManager* _playerManager = nullptr;
    Game::GameManager* _gameManager = nullptr;
    EventManager* _eventManager = nullptr;
    DoublingReward::DoublingRewardManager* _doublingRewardManager = nullptr;
    TimeUtils::TimeManager* _timeManager = nullptr;
    Analytics::AnalyticDataManager* _analyticDataManager = nullptr;
    Resurrection::ResurrectionManager* _resurrectionManager = nullptr;
};

}  // namespace Kerfuzz::Level
