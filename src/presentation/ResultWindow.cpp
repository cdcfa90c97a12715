/*
 * Replays a session whose rewards are already credited: Open subtracts the earnings from the
 * current balances and queues a timed sequence that leads back to the current figures.
 * BattlePassProgress and BattlePassBar do the bar's arithmetic as plain values before a tween is
 * built. Open also fills _rewards, which OnUpdateSoft reads again when a doubling is granted, and
 * _doubled limits that to one per opening. The main sequence and the doubling one can both end in
 * ShowMainMenuWhenReady, which holds the exit button back until the game manager is ready.
 * OnDisable stops what is still running.
 */
#include "presentation/ResultWindow.h"

#include <algorithm>
#include <cmath>

#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "core/Reward.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "monetisation/DoublingRewardManager.h"
#include "progression/BattlePassConfig.h"
#include "progression/BattlePassManager.h"
#include "progression/EconomyManager.h"
#include "ui/LocalizationWrapper.h"
#include "ui/TweenSequenceHelper.h"

namespace Kerfuzz::UI {

KERFUZZ_COMPONENT(RewardPanel);
KERFUZZ_COMPONENT(SummaryElement);
KERFUZZ_COMPONENT(ResultWindow);

namespace {
// The pointer alone can't tell whether its window still exists, so the id is kept beside it and
// Current asks the world about the id before touching the pointer.
ResultWindow* g_current = nullptr;
uint64_t g_currentId = 0;

// The battle pass as its service and settings report it: the season's points, level, the points at
// which each level ends, and the picture of the prize ahead.
BattlePassProgress ReadBattlePass(const BattlePass::BattlePassManager* bp, const BattlePass::BattlePassConfig* config) {
    BattlePassProgress p;
    if (!bp) return p;
    p.Season = bp->CurSeason();
    p.Level = bp->Level();
    p.ExpCount = bp->ExpCount();
    // Without a config or a valid season the thresholds stay empty, and the bar then shows bare
    // points with no fill. The loop includes the top level itself, so a maximum of 10 gives 11
    // entries.
    if (config && p.Season >= 0) {
        const int levels = config->GetMaxLevel(p.Season);
        for (int level = 0; level <= levels; ++level) p.Thresholds.push_back(config->GetExpForLevel(p.Season, level));
    }
    p.Prize = bp->GetSpritePrize(p.Season, p.Level);
    return p;
}

}  // namespace

void RewardPanel::Read(Engine::ComponentReader& r) {
    r.Ref("Icon", Icon);
    r.Ref("CountText", CountText);
}

void RewardPanel::UpdateCount(int count) {
    if (CountText) CountText->text = std::to_string(count);
}

void SummaryElement::Read(Engine::ComponentReader& r) {
    r.Ref("Back", Back);
    r.Ref("Icon", Icon);
}

// Past the end of a filled table the answer is -1, which Fraction draws as a full bar. An empty
// table gives 0 instead, so missing data looks like an empty bar and not like a finished pass.
int BattlePassProgress::ExpForLevel(int level) const {
    if (level < 0) return 0;
    if (static_cast<size_t>(level) >= Thresholds.size()) return Thresholds.empty() ? 0 : -1;
    return Thresholds[static_cast<size_t>(level)];
}

// A threshold is the end of its level, so reaching it moves on to the next one. With thresholds 0,
// 100 and 300, 70 points lie in level 1 and exactly 100 points in level 2. Entries of 0 or below
// count as passed whatever the points.
int BattlePassProgress::LevelOf(int exp) const {
    int level = 0;
    for (size_t i = 0; i < Thresholds.size(); ++i) {
        if (Thresholds[i] <= 0 || exp >= Thresholds[i]) level = static_cast<int>(i) + 1;
        else break;
    }
    // Points beyond the last threshold would give an index one past the table; this holds them at
    // the last level, and gives 0 for an empty table.
    return std::min(level, std::max(0, static_cast<int>(Thresholds.size()) - 1));
}

// Both special thresholds are handled before the division, so it never sees zero or a negative
// divisor.
float BattlePassBar::Fraction(int exp, int threshold) {
    if (threshold < 0) return 1.0f;
    if (threshold == 0) return 0.0f;
    return std::clamp(static_cast<float>(exp) / static_cast<float>(threshold), 0.0f, 1.0f);
}

std::string BattlePassBar::Label(int exp, int threshold) {
    return threshold > 0 ? std::to_string(exp) + "/" + std::to_string(threshold) : std::to_string(exp);
}

// Worked example with thresholds 0, 100 and 300, 120 points now and 50 from the session: the bar
// starts at 70 points in level 1, so 0.7 and "70/100". The first fill runs to 1.0 because 120
// passes 100, the second target is 120 of 300, or 0.4, and the end text is "120/300".
BattlePassBar BattlePassBar::Of(const BattlePassProgress& p, int sessionPoints) {
    // The session's points are in ExpCount already: the bar starts where the session began.
    const int before = std::max(0, p.ExpCount - std::max(0, sessionPoints));
    const int level = p.LevelOf(before);
    const int target = p.ExpForLevel(level);
    BattlePassBar bar;
    bar.startFill = Fraction(before, target);
    bar.startText = Label(before, target);
    bar.fills.push_back(Fraction(p.ExpCount, target));
    // A target of 0 or -1 has no end to cross, so one fill is enough. Crossing out of the last
    // level makes the next threshold -1, which gives a full second fill and the points alone as
    // text.
    if (target <= 0 || p.ExpCount < target) {
        bar.endText = Label(p.ExpCount, target);
    } else {
        const int next = p.ExpForLevel(level + 1);
        bar.fills.push_back(Fraction(p.ExpCount, next));
        bar.endText = Label(p.ExpCount, next);
    }
    return bar;
}

void ResultWindow::Read(Engine::ComponentReader& r) {
    r.Ref("MainMenuButton", MainMenuButton, true);
    r.Ref("AdButton", AdButton);
    r.Ref("AdIcon", AdIcon);
    r.Ref("SoftRewardAdText", SoftRewardAdText);
    r.Ref("SoftText", SoftText);
    r.Ref("HardText", HardText);
    r.Ref("SoftReward", SoftReward);
    r.Ref("HardReward", HardReward);
    r.Ref("BattlePassReward", BattlePassReward);
    r.RefList("SummaryElements", SummaryElements);
    r.Ref("NumberBattlePassText", NumberBattlePassText);
    r.Ref("PointBattlePassText", PointBattlePassText);
    r.Ref("ProgressBattlePass", ProgressBattlePass);
    r.Ref("PrizeObject", PrizeObject);
    r.Ref("PrizeImage", PrizeImage);
    r.Ref("LockImage", LockImage);
    r.Ref("Back", Back);
    r.Ref("CharObj", CharObj);
}

// The two battle-pass services are optional and may stay null, which ReadBattlePass accepts. The
// others are used without a null check, so they have to be resolved before the window is enabled.
void ResultWindow::Inject(Engine::Container& c) {
    _container = &c;
    _economyManager = &c.Resolve<Economy::EconomyManager>();
    _battlePassManager = c.TryResolve<BattlePass::BattlePassManager>();
    _battlePassConfig = c.TryResolve<BattlePass::BattlePassConfig>();
    _levelManager = &c.Resolve<Level::LevelManager>();
    _gameManager = &c.Resolve<Game::GameManager>();
    _doublingRewardManager = &c.Resolve<DoublingReward::DoublingRewardManager>();
    _eventManager = &c.Resolve<EventManager>();
}

// Listeners are cleared before adding, so each button ends up with this window's handler alone.
void ResultWindow::Awake() {
    if (MainMenuButton) {
        MainMenuButton->onClick.RemoveAllListeners();
        MainMenuButton->onClick.AddListener([this] { OnMainMenu(); });
    }
    if (AdButton) {
        AdButton->onClick.RemoveAllListeners();
        AdButton->onClick.AddListener([this] { OnAdButton(); });
    }
}

void ResultWindow::OnEnable() {
    _eventManager->Subscribe<Event::DoublingRewardEvent>(this, &ResultWindow::OnUpdateSoft);
    _eventManager->Subscribe<Event::SoftMoneyUpdateEvent>(this, &ResultWindow::OnSoft);
    _eventManager->Subscribe<Event::HardMoneyUpdateEvent>(this, &ResultWindow::OnHard);
    g_current = this;
    g_currentId = id();
}

// Mirrors OnEnable and also stops the pulse and the waiting routine, which use this window's
// members. The button's scale is put back because the pulse may be stopped halfway between 1 and
// 1.2.
void ResultWindow::OnDisable() {
    TweenSequenceHelper::ResetSequence(_seq, true, false);
    TweenSequenceHelper::ResetSequence(_seqRewardAd, true, false);
    _eventManager->Unsubscribe<Event::DoublingRewardEvent>(this, &ResultWindow::OnUpdateSoft);
    _eventManager->Unsubscribe<Event::SoftMoneyUpdateEvent>(this, &ResultWindow::OnSoft);
    _eventManager->Unsubscribe<Event::HardMoneyUpdateEvent>(this, &ResultWindow::OnHard);
    _pulse.Kill();
    if (AdButton) AdButton->transform().SetLocalScale(glm::vec3(1.0f));
    if (_waitMain) Engine::Routines::Stop(_waitMain);
    _waitMain = {};
    // The comparison matters when another window has been enabled in the meantime: its
    // registration must not be wiped by this one closing.
    if (g_current == this) g_current = nullptr;
}

ResultWindow* ResultWindow::Current() {
    if (!g_current || !Engine::World::Get().IsAlive(g_currentId)) return nullptr;
    return g_current->isActiveAndEnabled() ? g_current : nullptr;
}

// Goes through the button itself, so OnMainMenu runs by the same listener a click would use.
bool ResultWindow::PressMainMenu() {
    if (!MainMenuButton || !MainMenuButton->gameObject().activeInHierarchy()) return false;
    MainMenuButton->Press();
    return true;
}

bool ResultWindow::PressDoubling() {
    if (!AdButton || !AdButton->gameObject().activeInHierarchy()) return false;
    AdButton->Press();
    return true;
}

// `type` is a Level::TypeReward value cast to int; the sum runs over every bundle of the session.
int ResultWindow::TotalOf(int type) const {
    int total = 0;
    for (const auto& bundle : _rewards)
        for (const auto& r : bundle.Rewards)
            if (static_cast<int>(r.Type) == type) total += r.Count;
    return total;
}

void ResultWindow::UpdateBattlePassInfo() {
    const BattlePassProgress bp = ReadBattlePass(_battlePassManager, _battlePassConfig);
    if (NumberBattlePassText) NumberBattlePassText->text = std::to_string(bp.Level);
    if (PrizeObject) PrizeObject->SetActive(false);
    if (!bp.Prize.empty() && PrizeImage) PrizeImage->SetSprite(bp.Prize);
}

// The object is activated first, so OnEnable can subscribe before the sequence starts. Everything
// the sequence reveals later is then hidden, because a previous opening may have left it visible.
void ResultWindow::Open() {
    _eventManager->Send(Game_PlayMusic{.Name = "menu"});
    if (Back) Back->SetActive(true);
    if (CharObj) CharObj->SetActive(true);
    gameObject().SetActive(true);
    _doubled = false;

    for (SummaryElement* e : SummaryElements)
        if (e) e->SetActive(false);
    for (RewardPanel* p : {SoftReward, HardReward, BattlePassReward})
        if (p) p->SetActive(false);
    if (MainMenuButton) MainMenuButton->gameObject().SetActive(false);
    if (AdButton) AdButton->gameObject().SetActive(false);

    _rewards = _levelManager->GetFinalRewards();
    int soft = 0, hard = 0, points = 0;
    for (const auto& bundle : _rewards)
        for (const auto& r : bundle.Rewards) {
            switch (r.Type) {
                case Level::TypeReward::SoftMoney: soft += r.Count; break;
                case Level::TypeReward::HardMoney: hard += r.Count; break;
                case Level::TypeReward::BPExp: points += r.Count; break;
                default: Engine::Log::Error("Type Reward Level is not support!!!"); break;
            }
        }
    // The balances already hold the session's earnings: with 500 now and 120 earned, the text
    // starts at 380 and jumps to 500 at the end of the sequence.
    if (SoftText) SoftText->text = std::to_string(_economyManager->SoftMoney() - soft);
    if (HardText) HardText->text = std::to_string(_economyManager->HardMoney() - hard);
    const BattlePassBar bar = BattlePassBar::Of(ReadBattlePass(_battlePassManager, _battlePassConfig), points);
    if (PointBattlePassText) PointBattlePassText->text = bar.startText;
    if (ProgressBattlePass) ProgressBattlePass->SetFillAmount(bar.startFill);
    UpdateBattlePassInfo();

    const float t = _timeUpdateText;
    _seq = TweenSequenceHelper::ReplaceSequence(_seq, true, false);
    // Each step takes t, 0.75 s, after an initial 1.5 s. Two levels won, soft money only and a
    // single bar fill bring the final balances at 1.5 + 1.5 + 0.75 + 0.75 = 4.5 s.
    _seq.SetUpdate(true).SetLink(*this).AppendInterval(2 * t);
    const auto images = _levelManager->GetImagesLevel();
    // The callbacks run after Open has returned, so they hold copies of this lambda, the index and
    // the images, not references to locals.
    auto showSummary = [this](size_t index, const Level::LevelManager::ImagesLevel& img) {
        // A session longer than the slots the layout has: the extra levels are not shown.
        if (index >= SummaryElements.size() || !SummaryElements[index]) return;
        SummaryElement& e = *SummaryElements[index];
        if (e.Icon) e.Icon->SetSprite(img.Icon);
        if (e.Back) e.Back->SetSprite(img.Back);
        e.SetActive(true);
    };
    for (size_t i = 0; i < _rewards.size(); ++i) {
        // A level without a matching image still gets its slot and its time step, with default
        // image data.
        const Level::LevelManager::ImagesLevel img = i < images.size() ? images[i] : Level::LevelManager::ImagesLevel{};
        _seq.AppendCallback([showSummary, i, img] { showSummary(i, img); }).AppendInterval(t);
    }
    // The lost level has no entry in _rewards, so it takes the slot after the won ones: after
    // three wins that is index 3.
    if (_levelManager->IsSessionLose()) {
        const auto fall = _levelManager->GetLevelFallLevel().value_or(Level::LevelManager::ImagesLevel{});
        const size_t index = _rewards.size();
        _seq.AppendCallback([showSummary, index, fall] { showSummary(index, fall); }).AppendInterval(t);
    }
    for (auto [panel, count] : {std::pair{SoftReward, soft}, std::pair{HardReward, hard}, std::pair{BattlePassReward, points}}) {
        // Rewards of zero are skipped together with their pause, so the sequence gets shorter
        // instead of showing an empty line.
        if (count <= 0) continue;
        _seq.AppendCallback([panel, count] {
                if (!panel) return;
                panel->UpdateCount(count);
                panel->SetActive(true);
            })
            .AppendInterval(t);
    }
    // The fills are appended one after another, so a level crossing takes two steps. Without the
    // bar only this part drops out; the text below is still updated.
    if (ProgressBattlePass) {
        Engine::UI::Image* fill = ProgressBattlePass;
        for (float target : bar.fills)
            _seq.Append(Engine::Tween::Fill([fill] { return fill->fillAmount; }, [fill](float v) { fill->SetFillAmount(v); },
                                            target, t));
    }
    // The balances are read afresh here rather than computed from the start values, so money that
    // changed during the presentation is included.
    _seq.AppendCallback([this, endText = bar.endText] {
        if (PointBattlePassText) PointBattlePassText->text = endText;
        OnSoft();
        OnHard();
        UpdateBattlePassInfo();
    });
    // The free state is read once and captured, so the icon and the decision about the exit button
    // below agree even if it changes during the sequence.
    const bool free = _doublingRewardManager->IsFree();
    const bool offer = !_rewards.empty() && (_doublingRewardManager->IsRewardShowReady() || free);
    if (offer) {
        _seq.AppendCallback([this, free] {
                if (SoftRewardAdText)
                    SoftRewardAdText->text =
                        Localization::LocalizationWrapper::FormatLoc("Result.Reward", _doublingRewardManager->GetModifiers());
                if (AdIcon) AdIcon->SetActive(!free);
                // A doubling can be granted before this step is reached; the button must not come
                // back after OnUpdateSoft has hidden it.
                if (!AdButton || _doubled) return;
                AdButton->gameObject().SetActive(true);
                _pulse.Kill();
                AdButton->transform().SetLocalScale(glm::vec3(1.0f));
                // The pulse loops endlessly and is held outside the sequence, so it has to be
                // killed by hand, as OnUpdateSoft and OnDisable do. The interval after it gives
                // the offer 3 s before the exit step.
                _pulse = Engine::Tween::Scale(AdButton->transform(), 1.2f, 0.75f)
                             .SetLoops(-1, Engine::LoopType::Yoyo)
                             .SetUpdate(true);
            })
            .AppendInterval(3.0f);
    }
    // After a won session with a free doubling the way out is the doubling itself.
    if (!(offer && free && !_levelManager->IsSessionLose()))
        _seq.AppendCallback([this] { ShowMainMenuWhenReady(); });
}

// Both sequences may call this, so a wait already running is kept and not doubled.
void ResultWindow::ShowMainMenuWhenReady() {
    if (_waitMain && Engine::Routines::IsRunning(_waitMain)) return;
    // The window is passed as a parameter because a coroutine copies its parameters into its
    // frame, while captures would die with this local lambda.
    auto wait = [](ResultWindow* self) -> Engine::Routine {
        co_await Engine::WaitUntil{[self] { return self->_gameManager->IsMainLoad(); }};
        if (self->MainMenuButton) self->MainMenuButton->gameObject().SetActive(true);
    };
    _waitMain = Engine::Routines::Start(this, wait(this));
}

// Only asks for the ad. The money is added in OnUpdateSoft once DoublingRewardEvent arrives.
void ResultWindow::OnAdButton() {
    _eventManager->Send(Game_PlaySound{.Name = std::string("tap")});
    _doublingRewardManager->ShowRewardAd();
}

void ResultWindow::OnUpdateSoft() {
    if (_doubled) return;  // one doubling per opening
    _doubled = true;
    TweenSequenceHelper::ResetSequence(_seqRewardAd, true, false);
    _pulse.Kill();
    if (AdButton) AdButton->gameObject().SetActive(false);
    const int soft = TotalOf(static_cast<int>(Level::TypeReward::SoftMoney));
    const int multiplier = _doublingRewardManager->ModifierUse();
    _seqRewardAd = TweenSequenceHelper::CreateSequence().SetUpdate(true).SetLink(*this);
    _seqRewardAd.AppendInterval(0.5f);
    if (soft > 0) {
        // The product is taken in 64 bits and capped: 1,500,000,000 times 2 would overflow an int
        // and becomes 2,147,483,647. Only the difference is credited, since the session's own
        // share was paid earlier: 120 doubled to 240 adds 120.
        const int64_t amount = static_cast<int64_t>(soft) * multiplier;
        const int newAmount = static_cast<int>(std::min<int64_t>(amount, INT32_MAX));
        // Credited now: leaving before the count-up ends must not lose it.
        _economyManager->AddSoftMoney(newAmount - soft);
        if (SoftReward && SoftReward->CountText) {
            Engine::UI::Text* text = SoftReward->CountText;
            // The tween's getter and setter outlive this function, so the running value sits in
            // shared storage. It stays a float, and only the text is cut to a whole number.
            auto shown = std::make_shared<float>(static_cast<float>(soft));
            _seqRewardAd.Append(Engine::Tween::To([shown] { return *shown; },
                                                  [text, shown](float v) {
                                                      *shown = v;
                                                      text->text = std::to_string(static_cast<int>(v));
                                                  },
                                                  static_cast<float>(newAmount), 0.5f))
                .Join(Engine::Tween::Scale(text->transform(), 2.0f, 0.5f))
                .Append(Engine::Tween::Color([text] { return text->color; }, [text](glm::vec4 c) { text->color = c; },
                                             {0.3f, 0.9f, 0.3f, 1.0f}, 0.3f))
                .Append(Engine::Tween::Scale(text->transform(), 1.4f, 0.5f));
        }
    }
    // Queued even when no soft money was earned, since after a free doubling in a won session this
    // is the step that brings the exit button.
    _seqRewardAd.AppendCallback([this] { ShowMainMenuWhenReady(); });
}

void ResultWindow::OnSoft() {
    if (SoftText) SoftText->text = std::to_string(_economyManager->SoftMoney());
}

void ResultWindow::OnHard() {
    if (HardText) HardText->text = std::to_string(_economyManager->HardMoney());
}

// The sound is marked to survive a scene change because leaving may unload this scene. Both
// sequences are reset before the game manager is told.
void ResultWindow::OnMainMenu() {
    _eventManager->Send(Game_PlaySound{.Name = std::string("tap"), .DontDestroyOnLoad = true});
    TweenSequenceHelper::ResetSequence(_seq, true, true);
    TweenSequenceHelper::ResetSequence(_seqRewardAd, true, true);
    _gameManager->OnCloseResult();
    Close();
}

void ResultWindow::Close() {
    gameObject().SetActive(false);
    if (Back) Back->SetActive(false);
    if (CharObj) CharObj->SetActive(false);
}

}  // namespace Kerfuzz::UI
