/*
 * Draws a set of quests per period, counts the player's actions towards them and pays their
 * rewards. Initialize connects game events to small handlers that all end in CheckProgressQuest,
 * which raises the counters in the save data. AccruingAwards later pays a finished task. The timer
 * calls CreateQuests when the period ends, replacing the whole list. Tasks hold just an id, a
 * count and a paid mark; goals and rewards are looked up in the config each time. Inject must run
 * before Initialize, and the quests wait for a validated time.
 */
#include "progression/DailyQuestsManager.h"

#include <algorithm>

#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "core/RandUtils.h"
#include "engine/core/Random.h"
#include "engine/core/Log.h"
#include "progression/EconomyManager.h"
#include "progression/SaveManager.h"
#include "progression/TimeManager.h"
#include "progression/Timer.h"

namespace Kerfuzz::DailyQuests {

DailyQuestsManager::DailyQuestsManager() = default;
DailyQuestsManager::~DailyQuestsManager() = default;

void DailyQuestsManager::Inject(Engine::Container& c) {
    _timeManager = &c.Resolve<TimeUtils::TimeManager>();
    _eventManager = &c.Resolve<EventManager>();
    _economyManager = &c.Resolve<Economy::EconomyManager>();
    _gameManager = &c.Resolve<Game::GameManager>();
    _levelManager = &c.Resolve<Level::LevelManager>();
    _saveManager = &c.Resolve<Save::SaveManager>();
    _config = &c.Resolve<DailyQuestsConfig>();
    // Kept because Initialize still needs it to obtain the timer factory.
    _container = &c;
}

void DailyQuestsManager::Initialize() {
    // Must be set before TryStart, which gives up without save data.
    _saveData = _saveManager->GetSaveData<Save::DailyQuestsSaveData>();
    _timer = _container->Resolve<TimeUtils::Timer::Factory>().Create();
    _timer->OnUpdateTime = [this](float seconds) { _eventManager->Send(Event::DailyQuestTimeEvent{seconds}); };
    _timer->OnComplite = [this] { CreateQuests(); };
    // The timer's callbacks are set by now, so a timer started here already has them. If the time
    // isn't validated yet, the DateTimeSettingEvent subscription below calls TryStart later.
    if (_timeManager->IsTimeValidate()) TryStart();

    auto& bus = *_eventManager;
    bus.Subscribe<Event::ShowInterstitialAdEvent>(this, &DailyQuestsManager::WatchAd);
    bus.Subscribe<Event::ShowRewardedAdEvent>(this, &DailyQuestsManager::WatchAd);
    bus.Subscribe<Event::SessionLevelStartEvent>(this, [this] {
        if (_gameManager->CurrentGameMode() == Game::GameMode::Series) PlaySession();
    });
    // One won level can advance two kinds of quest: any round won, and a win on a particular
    // level.
    bus.Subscribe<Event::CompleteLevelEvent>(this, [this](Event::CompleteLevelEvent& e) {
        if (!e.IsWin) return;
        WinRound();
        WinSpecific();
    });
    bus.Subscribe<Event::SessionWinEvent>(this, [this] {
        if (_gameManager->CurrentGameMode() == Game::GameMode::Series) WinSession();
    });
    bus.Subscribe<Event::EmotionUseEvent>(this, &DailyQuestsManager::UseEmotion);
    bus.Subscribe<Event::ResurrectionEvent>(this, &DailyQuestsManager::ReviveYourself);
    bus.Subscribe<Skins::OnNewSkinOpened>(this, &DailyQuestsManager::OpenNewSkin);
    bus.Subscribe<Event::DateTimeSettingEvent>(this, &DailyQuestsManager::TryStart);
    Engine::Log::Info("DailyQuestsManager initialized");
}

// Saved tasks keep their progress and their saved deadline, so a restart doesn't begin a new
// period. New ones are drawn only when there are none. Calling it again with tasks present just
// starts the timer for the same deadline.
void DailyQuestsManager::TryStart() {
    if (!_saveData) return;
    if (_saveData->DailyQuests && !_saveData->DailyQuests->empty()) _timer->StartTimer(_saveData->DateTimeUpdate);
    else CreateQuests();
    _eventManager->Send<Event::DailyQuestUpdateEvent>();
}

void DailyQuestsManager::CreateQuests() {
    const Engine::Random::StreamScope stream("daily_quests");  // drawn when the trusted time comes, not in play order
    if (!_saveData) return;
    // A copy, because the drawing below removes entries and the config must stay whole for the
    // next period.
    std::vector<DailyQuest> pool = _config->DailyQuests;
    // Discards the old list with its counts and paid marks; pointers from GetDailyQuestData into
    // it are no longer valid after this.
    auto& tasks = _saveData->DailyQuests.emplace();
    while (!pool.empty() && static_cast<int>(tasks.size()) < _config->CountDailyQuests) {
        // Copied out of the pool, since the erase below destroys the drawn entry while its type is
        // still being compared.
        const DailyQuest quest = *Utils::RandUtils::GetRandomObject(pool);
        if (!quest.Id.empty()) tasks.push_back(Save::DailyQuestData{quest.Id, 0, false});
        // Removes all quests of the drawn type, so a set never holds two of one type. It also
        // guarantees the loop ends, as the drawn quest itself goes. With two WinRound quests, one
        // WatchAd quest and a count of 3, the result is two tasks. A quest with an empty id uses
        // up its type without adding a task.
        std::erase_if(pool, [&](const DailyQuest& q) { return q.TypeDailyQuest == quest.TypeDailyQuest; });
    }
    // The deadline is set before the save, so the stored tasks and their end time belong together
    // and TryStart can resume them.
    _saveData->DateTimeUpdate = _timeManager->GetDateTime().AddSeconds(_config->TimeUpdate);
    _timer->StartTimer(_saveData->DateTimeUpdate);
    _saveManager->ForceSave();
    // The rows on screen show the new tasks, so none of them pays for a task that is gone.
    _eventManager->Send<Event::DailyQuestUpdateEvent>();
}

// Returns a copy, so changing the result doesn't touch the save. It is empty until the time is
// validated, which also makes IsHasNotGetReward false until then.
std::vector<Save::DailyQuestData> DailyQuestsManager::GetDailyQuests() const {
    if (!_timeManager->IsTimeValidate() || !_saveData || !_saveData->DailyQuests) return {};
    return *_saveData->DailyQuests;
}

Save::DailyQuestData* DailyQuestsManager::GetDailyQuestData(const std::string& id) {
    if (!_saveData || !_saveData->DailyQuests) return nullptr;
    for (auto& task : *_saveData->DailyQuests)
        if (task.Id == id) return &task;
    return nullptr;
}

bool DailyQuestsManager::IsGetReward(const std::string& id) {
    const Save::DailyQuestData* task = GetDailyQuestData(id);
    return task && task->IsGet;
}

const Level::SeveralRewards& DailyQuestsManager::GetRewards(const std::string& id) const {
    // Static, because the method returns a reference and an unknown or empty id needs an object
    // that outlives the call.
    static const Level::SeveralRewards none;
    const DailyQuest* quest = id.empty() ? nullptr : _config->GetDailyQuestInfo(id);
    return quest ? quest->Rewards : none;
}

// A task whose quest has left the config never counts as finished, so it can't be paid.
bool DailyQuestsManager::IsFinished(const Save::DailyQuestData& task) const {
    const DailyQuest* quest = _config->GetDailyQuestInfo(task.Id);
    return quest && task.Count >= quest->CountAction;
}

bool DailyQuestsManager::IsHasNotGetReward() const {
    for (const auto& task : GetDailyQuests())
        if (!task.IsGet && IsFinished(task)) return true;
    return false;
}

bool DailyQuestsManager::AccruingAwards(const std::string& id) {
    Save::DailyQuestData* task = GetDailyQuestData(id);
    if (!task) return false;
    // Only a finished task pays, and only once.
    if (task->IsGet || !IsFinished(*task)) {
        Engine::Log::Warning("Daily quest {0} can't be collected now!!!", id);
        return false;
    }
    // Marked before paying, so a repeated call made while the money is being added is refused
    // above. An unsupported reward type is logged and skipped; the others are still paid and the
    // task stays marked.
    task->IsGet = true;
    for (const auto& reward : GetRewards(id).Rewards) {
        switch (reward.Type) {
            case Level::TypeReward::SoftMoney: _economyManager->AddSoftMoney(reward.Count); break;
            case Level::TypeReward::HardMoney: _economyManager->AddHardMoney(reward.Count); break;
            default: Engine::Log::Error("Type reward {0} isn't support!!!", static_cast<int32_t>(reward.Type)); break;
        }
    }
    // The mark and the payment are saved before listeners hear of them.
    _saveManager->ForceSave();
    _eventManager->Send(Event::DailyQuestAccruingAwards{id});
    return true;
}

void DailyQuestsManager::CheckProgressQuest(TypeDailyQuest type) {
    if (!_saveData || !_saveData->DailyQuests || _saveData->DailyQuests->empty()) return;
    for (auto& task : *_saveData->DailyQuests) {
        const DailyQuest* quest = _config->GetDailyQuestInfo(task.Id);
        if (!quest || quest->TypeDailyQuest != type) continue;
        // A particular-level quest advances only when the current level's id equals the quest's
        // own.
        if (type == TypeDailyQuest::WinSpecific && _levelManager->CurLevel() != quest->IdLevel) continue;
        // Stops at the goal: with 3 actions needed, a count of 3 stays 3. The inner max keeps the
        // upper bound from falling below 0, as clamp is undefined when its bounds are reversed.
        task.Count = std::clamp(task.Count + 1, 0, std::max(quest->CountAction, 0));
    }
    _saveManager->ForceSave();
}

void DailyQuestsManager::WinSession() { CheckProgressQuest(TypeDailyQuest::WinSession); }
void DailyQuestsManager::WinRound() { CheckProgressQuest(TypeDailyQuest::WinRound); }
void DailyQuestsManager::WinSpecific() { CheckProgressQuest(TypeDailyQuest::WinSpecific); }
// Serves both the interstitial and the rewarded ad events, so either kind of ad counts as one.
void DailyQuestsManager::WatchAd() { CheckProgressQuest(TypeDailyQuest::WatchAd); }
void DailyQuestsManager::PlaySession() { CheckProgressQuest(TypeDailyQuest::PlaySession); }
void DailyQuestsManager::UseEmotion() { CheckProgressQuest(TypeDailyQuest::UseEmotion); }
void DailyQuestsManager::OpenNewSkin() { CheckProgressQuest(TypeDailyQuest::NewSkin); }
void DailyQuestsManager::ReviveYourself() { CheckProgressQuest(TypeDailyQuest::ReviveYourself); }

}  // namespace Kerfuzz::DailyQuests
