/*
 * Draws the daily quests and turns clicks into calls on the quest manager. The menu button opens
 * the panel, the panel hands one task to each row, and a row asks the manager to pay when its
 * button is pressed. Redraws come back as events: DailyQuestAccruingAwards reaches the rows and
 * the menu mark, while DailyQuestUpdateEvent refills an open panel and rechecks the mark. Inject
 * has to run before Awake, OnEnable and Start subscribe, because they use the event manager it
 * resolves.
 */
#include "progression/DailyQuestsPanel.h"

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progression/DailyQuestsConfig.h"
#include "progression/DailyQuestsManager.h"
#include "progression/SpriteSetting.h"
#include "progression/TimeUtils.h"
#include "ui/LocalizationWrapper.h"
#include "ui/UiShow.h"

using Kerfuzz::Localization::LocalizationWrapper;

KERFUZZ_COMPONENT_NAMED(Kerfuzz::UI::Quest::QuestPanel, QuestPanel);
KERFUZZ_COMPONENT_NAMED(Kerfuzz::UI::DailyQuestsPanel, DailyQuestsPanel);
KERFUZZ_COMPONENT_NAMED(Kerfuzz::UI::DailyQuestOpen, DailyQuestOpen);

namespace Kerfuzz::UI::Quest {

void QuestPanel::Read(Engine::ComponentReader& r) {
    r.Ref("HeaderText", HeaderText);
    r.Ref("DescText", DescText);
    r.Field("HeaderColor", HeaderColor);
    r.Field("DescColor", DescColor);
    r.Field("UnactiveColor", UnactiveColor);
    r.Ref("CompliteIcon", CompliteIcon);
    r.Ref("ProcessObj", ProcessObj);
    r.Ref("ProcessText", ProcessText);
    r.Ref("GotText", GotText);
    r.Ref("GetButton", GetButton);
    r.Ref("GetMarker", GetMarker);
    r.Field("ActiveBtnSprite", ActiveBtnSprite);
    r.Field("UnactiveBtnSprite", UnactiveBtnSprite);
    r.RefList("RewardIcons", RewardIcons);
    r.RefList("RewardCountTexts", RewardCountTexts);
}

void QuestPanel::Inject(Engine::Container& c) {
    _manager = &c.Resolve<DailyQuests::DailyQuestsManager>();
    _config = &c.Resolve<DailyQuests::DailyQuestsConfig>();
    _spriteSetting = &c.Resolve<SpriteSetting>();
    _eventManager = &c.Resolve<EventManager>();
}

void QuestPanel::Awake() {
    if (GetButton) {
        // Earlier listeners go first, so one click leads to one OnGet call even if Awake runs
        // again.
        GetButton->onClick.RemoveAllListeners();
        GetButton->onClick.AddListener([this] { OnGet(); });
    }
    // The row listens from here until OnDestroy, also while it is hidden, which is why OnAccruing
    // tests for visibility itself.
    if (!_listening) {
        _listening = true;
        _eventManager->Subscribe<Event::DailyQuestAccruingAwards>(this, &QuestPanel::OnAccruing);
    }
}

void QuestPanel::OnDestroy() {
    if (_listening) _eventManager->Unsubscribe<Event::DailyQuestAccruingAwards>(this, &QuestPanel::OnAccruing);
    _listening = false;
}

void QuestPanel::Setting(const Save::DailyQuestData& task) {
    const DailyQuests::DailyQuest* quest = _config->GetDailyQuestInfo(task.Id);
    // Leaving before _id is assigned keeps _id and the texts in step: both still belong to the
    // task shown before.
    if (!quest) return;
    _id = task.Id;
    const std::string key = "DailyQuests." + task.Id;
    if (HeaderText) HeaderText->text = LocalizationWrapper::GetLoc(key + ".Name");
    if (DescText) DescText->text = LocalizationWrapper::GetLoc(key + ".Desc");
    // Rows are reused for different tasks and the loop below only switches cells on. With three
    // cells and one reward, cells 1 and 2 have to be hidden here or they would keep the last
    // task's pictures.
    for (auto* icon : RewardIcons) SetShown(icon, false);
    // Stops at the shorter list, so rewards beyond the number of cells are not drawn.
    for (size_t i = 0; i < RewardIcons.size() && i < quest->Rewards.Rewards.size(); ++i) {
        const auto& reward = quest->Rewards.Rewards[i];
        std::string picture;
        if (reward.Type == Level::TypeReward::SoftMoney) picture = _spriteSetting->GetSoftSprite("MainSoft");
        else if (reward.Type == Level::TypeReward::HardMoney) picture = _spriteSetting->GetHardSprite("MainHard");
        else {
            Engine::Log::Error("Type {0} isn't support!!!", static_cast<int32_t>(reward.Type));
            // The cell stays hidden and its index is not given to the next reward, so icon, count
            // text and reward keep the same position in their lists.
            continue;
        }
        if (!RewardIcons[i]) continue;
        RewardIcons[i]->SetSprite(picture);
        SetShown(RewardIcons[i], true);
        if (i < RewardCountTexts.size() && RewardCountTexts[i]) RewardCountTexts[i]->text = std::to_string(reward.Count);
    }
    Refresh();
}

// Looks the task up again by _id instead of keeping the one given to Setting, which comes from a
// copied list. Count and IsGet are thus the manager's present values when a payment triggers the
// redraw.
void QuestPanel::Refresh() {
    const Save::DailyQuestData* task = _manager->GetDailyQuestData(_id);
    const DailyQuests::DailyQuest* quest = _config->GetDailyQuestInfo(_id);
    if (!task || !quest) return;
    // With CountAction 5, a Count of 2 shows "2/5" and a button that can't be pressed; at 5 the
    // button becomes pressable. Once collected, button and progress give way to GotText and
    // CompliteIcon, and both texts take UnactiveColor.
    const bool finished = task->Count >= quest->CountAction;
    const bool collected = task->IsGet;
    SetShown(GotText, collected);
    SetShown(CompliteIcon, collected);
    SetShown(GetButton, !collected);
    SetShown(ProcessObj, !collected);
    if (GetButton) {
        GetButton->interactable = finished;
        if (auto* image = GetButton->gameObject().GetComponent<Engine::UI::Image>())
            image->SetSprite(finished ? ActiveBtnSprite : UnactiveBtnSprite);
    }
    SetShown(GetMarker, finished);
    if (ProcessText) ProcessText->text = std::to_string(task->Count) + "/" + std::to_string(quest->CountAction);
    if (HeaderText) HeaderText->color = collected ? UnactiveColor : HeaderColor;
    if (DescText) DescText->color = collected ? UnactiveColor : DescColor;
}

void QuestPanel::OnGet() {
    // The manager pays only a finished, uncollected task of the current period.
    if (_id.empty() || !_manager->AccruingAwards(_id)) return;
    _eventManager->Send(Game_PlaySound{.Name = std::string("purchase")});
}

void QuestPanel::OnAccruing(Event::DailyQuestAccruingAwards& e) {
    // Each row receives the event for every quest, so it reacts to its own id only. A hidden row
    // can skip the redraw because Open calls Setting, and so Refresh, before it is used again.
    if (e.Id == _id && gameObject().activeInHierarchy()) Refresh();
}

}  // namespace Kerfuzz::UI::Quest

namespace Kerfuzz::UI {

void DailyQuestsPanel::Read(Engine::ComponentReader& r) {
    r.RefList("QuestPanels", QuestPanels);
    r.Ref("TimerText", TimerText);
    r.RefList("CloseButtons", CloseButtons);
}

void DailyQuestsPanel::Inject(Engine::Container& c) {
    _manager = &c.Resolve<DailyQuests::DailyQuestsManager>();
    _eventManager = &c.Resolve<EventManager>();
}

void DailyQuestsPanel::Awake() {
    for (auto* b : CloseButtons) {
        if (!b) continue;
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([this] {
            _eventManager->Send(Game_PlaySound{.Name = std::string("btn_close")});
            Close();
        });
    }
}

// The panel listens only while enabled. Open is itself the handler of DailyQuestUpdateEvent, so a
// subscription kept while closed would make the panel appear unasked when new tasks are drawn.
void DailyQuestsPanel::OnEnable() {
    if (_listening) return;
    _listening = true;
    _eventManager->Subscribe<Event::DailyQuestTimeEvent>(this, &DailyQuestsPanel::OnTime);
    _eventManager->Subscribe<Event::DailyQuestUpdateEvent>(this, &DailyQuestsPanel::Open);
}

void DailyQuestsPanel::OnDisable() {
    if (_listening) {
        _eventManager->Unsubscribe<Event::DailyQuestTimeEvent>(this, &DailyQuestsPanel::OnTime);
        _eventManager->Unsubscribe<Event::DailyQuestUpdateEvent>(this, &DailyQuestsPanel::Open);
    }
    // Cleared before Close, so that a nested OnDisable would find nothing left to unsubscribe.
    _listening = false;
    // Switches off the panel's own object too, so a panel disabled through its parent stays closed
    // when the parent is shown again.
    Close();
}

// Serves both the menu button and the refill on new tasks, so it starts by hiding the rows of the
// previous set. With three rows and two tasks the third stays hidden; tasks beyond the last row
// are dropped. Without valid trusted time the list is empty and the panel opens with no rows.
void DailyQuestsPanel::Open() {
    for (auto* row : QuestPanels) SetShown(row, false);
    const auto tasks = _manager->GetDailyQuests();
    for (size_t i = 0; i < QuestPanels.size() && i < tasks.size(); ++i) {
        if (!QuestPanels[i]) continue;
        QuestPanels[i]->gameObject().SetActive(true);
        QuestPanels[i]->Setting(tasks[i]);
    }
    gameObject().SetActive(true);
}

void DailyQuestsPanel::Close() { gameObject().SetActive(false); }

void DailyQuestsPanel::OnTime(Event::DailyQuestTimeEvent& e) {
    // The countdown changes only when this event arrives; until then the text keeps what it last
    // showed.
    if (TimerText) TimerText->text = LocalizationWrapper::GetLoc("DailyQuests.Update") + " " + Utils::TimeUtils::FormatTime(e.Time);
}

void DailyQuestOpen::Read(Engine::ComponentReader& r) {
    baseBtnClickHelper::Read(r);
    r.Ref("IconComplite", IconComplite);
    r.Ref("Panel", Panel);
}

void DailyQuestOpen::Inject(Engine::Container& c) {
    baseBtnClickHelper::Inject(c);
    _manager = &c.Resolve<DailyQuests::DailyQuestsManager>();
}

// Unlike the panel, the button stays subscribed until OnDestroy, so its mark follows payments and
// new tasks even while it is disabled. Check runs at once because no event need have been sent
// before.
void DailyQuestOpen::Start() {
    if (!_subscribed) {
        _subscribed = true;
        _event_manager->Subscribe<Event::DailyQuestAccruingAwards>(this, [this] { Check(); });
        _event_manager->Subscribe<Event::DailyQuestUpdateEvent>(this, [this] { Check(); });
    }
    Check();
}

void DailyQuestOpen::OnEnable() { Check(); }

void DailyQuestOpen::OnDestroy() {
    if (_subscribed) {
        // The handlers were lambdas, so they are removed by owner alone, without naming a method
        // as the panel does.
        _event_manager->Unsubscribe<Event::DailyQuestAccruingAwards>(this);
        _event_manager->Unsubscribe<Event::DailyQuestUpdateEvent>(this);
    }
    _subscribed = false;
}

// The null test covers an OnEnable that comes before Inject has set _manager; the mark is then
// hidden.
void DailyQuestOpen::Check() { SetShown(IconComplite, _manager && _manager->IsHasNotGetReward()); }

void DailyQuestOpen::_on_click() {
    if (Panel) Panel->Open();
}

}  // namespace Kerfuzz::UI
