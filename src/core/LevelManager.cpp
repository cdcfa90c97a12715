/*
 * Runs one session at a time, either a series of several levels or a single chosen level. A start
 * method clears the wins and sets the level to play; WinLevel and LoseLevel then take each
 * outcome, until the last win or the first loss settles the status, pays the rewards and reports
 * the finish. The number of won levels doubles as the stage number. Won levels are matched by
 * index with the places PlayerManager holds, so the two lists have to be reset together and grow
 * in step.
 */
#include "core/LevelManager.h"

#include <fmt/format.h>

#include "characters/CharactersManager.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/RandUtils.h"
#include "engine/core/Log.h"
#include "engine/io/PreferencesStore.h"
#include "monetisation/AnalyticDataManager.h"
#include "monetisation/DoublingRewardManager.h"
#include "monetisation/ResurrectionManager.h"
#include "progression/BattlePassManager.h"
#include "progression/EconomyManager.h"
#include "progression/PlayerManager.h"
#include "progression/TimeManager.h"

namespace Kerfuzz::Level {

using Engine::Log;

void LevelManager::Inject(Engine::Container& c) {
    _levelConfig = &c.Resolve<LevelConfig>();
    _economyManager = &c.Resolve<Economy::EconomyManager>();
    _battlePassManager = &c.Resolve<BattlePass::BattlePassManager>();
    _charactersManager = &c.Resolve<Character::CharactersManager>();
    _playerManager = &c.Resolve<Player::PlayerManager>();
    _gameManager = &c.Resolve<Game::GameManager>();
    _eventManager = &c.Resolve<EventManager>();
    _doublingRewardManager = &c.Resolve<DoublingReward::DoublingRewardManager>();
    _timeManager = &c.Resolve<TimeUtils::TimeManager>();
    _analyticDataManager = &c.Resolve<Analytics::AnalyticDataManager>();
    _resurrectionManager = &c.Resolve<Resurrection::ResurrectionManager>();
}

void LevelManager::Initialize() { Log::Info("LevelManager initialized"); }

// A stage that was never stored reads as 0, so its rotation begins with the first candidate. Stage
// 1 is kept under "level_1_temp".
int LevelManager::StageCounter(int k) {
    return Engine::PreferencesStore::Instance().GetInt(fmt::format(STAGE_KEY, k), 0);
}

void LevelManager::SetStageCounter(int k, int value) {
    Engine::PreferencesStore::Instance().SetInt(fmt::format(STAGE_KEY, k), value);
}

const CommonLevelInfo* LevelManager::GetCurLevelInfo() const { return _levelConfig->GetCommonInfo(_curLevel); }

// Picks the level for stage k, the number of levels won so far. Candidates keep their catalogue
// order and the stored counter says whose turn it is: with three candidates and a counter of 4, 4
// % 3 = 1 gives the second one, and 5 is stored for the next session. A stage without entries of
// its own draws at random from the whole series list.
void LevelManager::GenerationNewLevel() {
    const int k = static_cast<int>(_winLevels.size());
    std::vector<const SeriesLevelInfo*> candidates;
    for (const auto& info : _levelConfig->LevelSeriesInfos)
        if (info.NumberQueue == k) candidates.push_back(&info);
    const int n = StageCounter(k);
    const SeriesLevelInfo* chosen = nullptr;
    if (!candidates.empty()) {
        // The counter only grows; the modulo keeps it inside the stage's list.
        const int count = static_cast<int>(candidates.size());
        // Adding count before the second modulo also covers a negative stored value: -1 with three
        // candidates gives (-1 + 3) % 3 = 2, where a single modulo would give -1.
        chosen = candidates[static_cast<size_t>(((n % count) + count) % count)];
    } else if (const auto* any = Utils::RandUtils::GetRandomObject(_levelConfig->LevelSeriesInfos)) {
        chosen = any;
    }
    if (!chosen) {
        Log::Error("No series level to choose for stage {0}!!!", k);
        // The empty id marks that no level is set, which WinLevel and LoseLevel check for. The
        // stage counter keeps its value.
        _curLevel.clear();
        return;
    }
    _curLevel = chosen->IdLevel;
    SetStageCounter(k, n + 1);
}

void LevelManager::StartSession() {
    _countLevelSession = _levelConfig->CountLevelInSession;
    // This only logs: a session still in progress is dropped and the new one takes its place.
    if (_statusSession == StatusSession::Progress) Log::Error("Session has already started!!!");
    _statusSession = StatusSession::Progress;
    // Has to happen before GenerationNewLevel, which takes the stage from this list's size; one
    // leftover win would start the series at stage 1.
    _winLevels.clear();
    _lastLevel.clear();
    _playerManager->ResetForSession();
    GenerationNewLevel();
    _eventManager->Send<Event::SessionLevelStartEvent>();
    // Holds the moment the session started, despite its name; ReportFinish measures the elapsed
    // seconds from it.
    _timeDurationSession = _timeManager->GetDateTime();
    const int count = _analyticDataManager->CountLevel() + 1;
    _analyticDataManager->SetCountLevel(count);
    Analytics::AppMetricaWrapper::LevelStart("series", _analyticDataManager->CountLevel(), 1);
    _analyticDataManager->SetLastNameLevel("series");
    _analyticDataManager->SetLastLevelRandom(1);
    _reward.clear();
}

void LevelManager::StartLevel(const std::string& levelId) {
    // With a count of 1, the first win of a non-empty level id ends the session, so no further
    // level is generated and the stage counters stay untouched. ReportFinish also relies on this
    // count to report the level's own name instead of "series".
    _countLevelSession = 1;
    if (_statusSession == StatusSession::Progress) Log::Error("Session has already started!!!");
    _statusSession = StatusSession::Progress;
    _winLevels.clear();
    _curLevel = levelId;
    _lastLevel.clear();
    _playerManager->ResetForSession();
    _eventManager->Send<Event::SessionOneLevelStartEvent>();
    _timeDurationSession = _timeManager->GetDateTime();
    const CommonLevelInfo* info = _levelConfig->GetCommonInfo(levelId);
    const std::string name = info ? info->NameForAnalytic : levelId;
    _analyticDataManager->SetCountLevel(_analyticDataManager->CountLevel() + 1);
    Analytics::AppMetricaWrapper::LevelStart(name, _analyticDataManager->CountLevel(), 0);
    _analyticDataManager->SetLastNameLevel(name);
    _analyticDataManager->SetLastLevelRandom(0);
}

// With three levels per session, the first and second wins leave the status at Progress and choose
// a level for the next stage; the third ends the session.
void LevelManager::WinLevel() {
    if (_curLevel.empty()) Log::Error("Current Level is empty!!!");
    else _winLevels.push_back(_curLevel);
    _lastLevel = _curLevel;
    if (static_cast<int>(_winLevels.size()) < _countLevelSession) {
        GenerationNewLevel();
        return;
    }
    // Set before the payout, because AccruingAwards refuses a session that is still in Progress.
    _statusSession = StatusSession::Win;
    _eventManager->Send<Event::SessionWinEvent>();
    AccruingAwards();
    ReportFinish("win");
}

// Ends the session at once, whatever stage it reached. The lost level isn't added to the wins and
// earns nothing, but levels won earlier in the session still pay.
void LevelManager::LoseLevel() {
    if (_curLevel.empty()) Log::Error("Current Level is empty!!!");
    _statusSession = StatusSession::Lose;
    _lastLevel = _curLevel;
    AccruingAwards();
    ReportFinish("lose");
}

void LevelManager::ReportFinish(const char* result) {
    std::string name = "series";
    if (_countLevelSession == 1) {
        const CommonLevelInfo* info = _levelConfig->GetCommonInfo(_lastLevel);
        name = info ? info->NameForAnalytic : _lastLevel;
    }
    const auto seconds = static_cast<int>(_timeManager->SecondsSince(_timeDurationSession));
    const auto& places = _playerManager->OccupiedPlaces();
    // Places count from 0 and the report from 1: a last place of 0 is sent as 1, while 0 means
    // that no place was recorded.
    const int place = places.empty() ? 0 : places.back() + 1;
    Analytics::AppMetricaWrapper::LevelFinish(name, _analyticDataManager->CountLevel(), _countLevelSession > 1 ? 1 : 0,
                                              result, seconds, place,
                                              _resurrectionManager->IsUseAdResurrectionInGame() ? 1 : 0);
}

// Builds one bundle for each win that has a place and a matching row, keeps the bundles for
// GetFinalRewards and credits them right away. Call it once per finished session, since each call
// credits again.
void LevelManager::AccruingAwards() {
    if (_statusSession == StatusSession::NoStart) {
        Log::Error("Session isn't start!!!");
        return;
    }
    if (_statusSession == StatusSession::Progress) {
        Log::Error("Session isn't finish!!!");
        return;
    }
    std::vector<SeveralRewards> rewards;
    const auto& places = _playerManager->OccupiedPlaces();
    for (size_t i = 0; i < _winLevels.size(); ++i) {
        if (i >= places.size()) {
            Log::Error("No place recorded for won level {0}!!!", _winLevels[i]);
            continue;
        }
        const int p = places[i];
        const LevelReward* row = nullptr;
        // RangeLevel is compared with the place, both ends included: {1, 3} covers places 1, 2 and
        // 3. Where ranges overlap the first row wins, and a place outside every row pays nothing.
        for (const auto& r : _levelConfig->LevelRewards)
            if (r.RangeLevel.x <= p && p <= r.RangeLevel.y) {
                row = &r;
                break;
            }
        if (!row) continue;
        SeveralRewards bundle;
        // The upper end of the extra is excluded: a base of 20 with a range of {5, 10} pays 25 to
        // 29, and {5, 5} pays exactly 25.
        bundle.Rewards.push_back(
            {TypeReward::SoftMoney,
             row->BaseSoftReward + Utils::RandUtils::Range(row->RangeExtraSoftReward.x, row->RangeExtraSoftReward.y)});
        bundle.Rewards.push_back({TypeReward::BPExp, row->BPExp});
        rewards.push_back(std::move(bundle));
    }
    _reward = rewards;
    for (const auto& bundle : _reward)
        for (const auto& r : bundle.Rewards) {
            switch (r.Type) {
                case TypeReward::SoftMoney: _economyManager->AddSoftMoney(r.Count); break;
                case TypeReward::HardMoney: _economyManager->AddHardMoney(r.Count); break;
                case TypeReward::BPExp: _battlePassManager->AddPoint(r.Count); break;
                default: Log::Error("Reward Type Level isn't support!!!"); break;
            }
        }
}

// Hands out the stored bundles rather than drawing the random extra again, so the amounts shown
// match those credited.
std::vector<SeveralRewards> LevelManager::GetFinalRewards() const {
    if (_statusSession == StatusSession::Lose || _statusSession == StatusSession::Win) return _reward;
    if (_statusSession == StatusSession::NoStart) Log::Error("Session isn't start!!!");
    else Log::Error("Session isn't finish!!!");
    return {};
}

std::vector<LevelManager::ImagesLevel> LevelManager::GetImagesLevel() const {
    std::vector<ImagesLevel> out;
    const auto& places = _playerManager->OccupiedPlaces();
    const auto& backs = _levelConfig->IconBackPlaces;
    auto picture = [&](size_t i) -> std::string { return i < backs.size() ? backs[i] : std::string(); };
    // The index i serves wins and places alike, so a level skipped for lack of info doesn't shift
    // the places of later ones; the result is just shorter.
    for (size_t i = 0; i < _winLevels.size(); ++i) {
        const CommonLevelInfo* info = _levelConfig->GetCommonInfo(_winLevels[i]);
        if (!info) {
            Log::Error("Level Info isn't find!!!");
            continue;
        }
        ImagesLevel img{info->Icon, {}};
        switch (info->TypeAwards) {
            case TypeAwards::Place: {
                const int p = i < places.size() ? places[i] : 2;
                img.Back = picture(p == 0 ? 0 : p == 1 ? 1 : 2);
                // Covers a short picture list: with two pictures, place 4 asks for index 2, gets
                // an empty name and takes the last picture instead.
                if (img.Back.empty() && !backs.empty()) img.Back = backs.back();
                break;
            }
            case TypeAwards::WinLose: img.Back = picture(0); break;
            default:
                img.Back = picture(0);
                Log::Error("TypeAward isn't support!!!");
                break;
        }
        out.push_back(std::move(img));
    }
    return out;
}

std::optional<LevelManager::ImagesLevel> LevelManager::GetLevelFallLevel() const {
    if (_statusSession != StatusSession::Lose) return std::nullopt;
    return ImagesLevel{_levelConfig->LoseIcon, _levelConfig->LoseBack};
}

}  // namespace Kerfuzz::Level
