/*
 * Shows battle-pass progress as a ladder of pooled cells and as a small widget. The window's Start
 * spawns a cell per rung of the player's season, and spawning runs Init, which takes lock state,
 * picture and bar from BattlePassManager. Cells keep a single selection through a shared event:
 * the chosen cell announces itself, listening cells clear their highlight, then it sets its own.
 * Cells read progress when they are set up, while the widget refreshes on each
 * ExpSeasonBattlePassEvent. Both bars get their partial fill from LevelProgress.
 */
#include "progression/BattlePassPanel.h"

#include <algorithm>

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/di/Container.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progression/BattlePassManager.h"
#include "progression/SkinsConfig.h"
#include "progression/SpriteSetting.h"
#include "ui/UiShow.h"

namespace Kerfuzz::BattlePass {

using UI::SetShown;

KERFUZZ_COMPONENT(BattlePassElementUI);
KERFUZZ_COMPONENT(BattlePassPanel);
KERFUZZ_COMPONENT(BattlePassVidgetPanel);

// A level runs from the threshold that ended the previous one to its own. With rungs at 100 and
// 250, level 2 spans 100 to 250, so 175 points fill 75 / 150 = 0.5. Level 1 starts at 0, and a
// missing season gives an empty bar.
float LevelProgress(const BattlePassConfig& config, int season, int level, int points) {
    const int maxLevel = config.GetMaxLevel(season);
    if (maxLevel == 0 || level <= 0) return 0.0f;
    if (level >= maxLevel) return 1.0f;
    const int start = config.GetExpForLevel(season, level - 1);
    const int end = config.GetExpForLevel(season, level);
    // A level of no width (or an unknown end) is never divided by.
    if (end <= start) return points >= end ? 1.0f : 0.0f;
    return std::clamp(static_cast<float>(points - start) / static_cast<float>(end - start), 0.0f, 1.0f);
}

// ---- cells ----

void BattlePassElementUI::Pool::OnCreated(BattlePassElementUI& cell) {
    cell._pool = this;
    cell.gameObject().SetActive(false);
}

void BattlePassElementUI::Pool::OnSpawned(BattlePassElementUI& cell, const BattlePassElement& element, int level) {
    cell.gameObject().SetActive(true);
    cell.Init(element, level);
}

// The keys name fields in the stored component data, so their spelling has to match that data even
// where it looks odd.
void BattlePassElementUI::Read(Engine::ComponentReader& r) {
    baseBtnClickHelper::Read(r);
    r.Ref("image", image);
    r.Ref("lockedObj", lockedObj);
    r.Ref("count", count);
    r.Ref("levelLable", levelLable);
    r.Field("lockLevelColor", lockLevelColor);
    r.Field("unlockLevelColor", unlockLevelColor);
    r.RefList("selectedObj", selectedObj);
    r.RefList("selectionImages", selectionImages);
    r.Field("selectionColor", selectionColor);
    r.Field("normalColor", normalColor);
    r.Ref("openBg", openBg);
    r.Ref("lockedBg", lockedBg);
    r.Ref("progressImage", progressImage);
    r.Ref("progressImageParrent", progressImageParrent);
    r.Ref("toScale", toScale);
    r.Ref("bgLevel", bgLevel);
    r.Field("lockLevelSprite", lockLevelSprite);
    r.Field("unlockLevelSprite", unlockLevelSprite);
}

void BattlePassElementUI::Inject(Engine::Container& c) {
    baseBtnClickHelper::Inject(c);
    _battlePassManager = &c.Resolve<BattlePassManager>();
    _battlePassConfig = &c.Resolve<BattlePassConfig>();
    _skinsConfig = &c.Resolve<Skins::SkinsConfig>();
    _spriteSetting = &c.Resolve<SpriteSetting>();
}

void BattlePassElementUI::OnDestroy() {
    if (_listening) _event_manager->Unsubscribe<OnBattlePassElementSelected>(this, &BattlePassElementUI::OnElementSelected);
    _listening = false;
    // A pulse still running would go on scaling a transform that is being destroyed.
    _pulse.Kill();
    // Gone with its scene: the pool must not hand it out again.
    if (_pool) _pool->Forget(this);
}

// Can run again on the same cell when the pool reuses it, so it sets the lock state, texts, scale
// and bar afresh, and subscribes only the first time.
void BattlePassElementUI::Init(const BattlePassElement& element, int level) {
    if (!_listening) {
        _listening = true;
        _event_manager->Subscribe<OnBattlePassElementSelected>(this, &BattlePassElementUI::OnElementSelected);
    }
    // Kept as a copy, because a later click still needs the prize's id.
    _data = element;
    _level = level;
    const int current = _battlePassManager->Level();
    if (image) image->SetSprite(_battlePassManager->GetSpritePrize(element));
    const bool locked = current < level;
    if (levelLable) {
        levelLable->text = std::to_string(level);
        levelLable->color = locked ? lockLevelColor : unlockLevelColor;
    }
    SetShown(lockedObj, locked);
    SetShown(lockedBg, locked);
    SetShown(openBg, !locked);
    if (bgLevel) bgLevel->SetSprite(locked ? lockLevelSprite : unlockLevelSprite);
    if (count) {
        count->text = std::to_string(element.Count);
        SetShown(count, element.NeedShowCount);
    }
    for (auto* go : selectedObj) SetShown(go, level == current);
    if (toScale) toScale->SetLocalScale(glm::vec3(1.0f));
    // Only the cell just above the player's level shows a partial bar. At level 3, cell 3 and
    // those below are full, cell 4 shows the progress within level 3, and cell 5 is empty.
    if (progressImage) {
        float fill = 0.0f;
        if (level <= current) fill = 1.0f;
        else if (level == current + 1)
            fill = LevelProgress(*_battlePassConfig, _battlePassManager->CurSeason(), current, _battlePassManager->ExpCount());
        progressImage->SetFillAmount(fill);
    }
    // The cell of the player's level selects itself as it is set up, which also sends the
    // selection events. At level 1 no cell does, as the ladder starts at level 2.
    if (level == current) SelectElement();
}

bool BattlePassElementUI::IsSelected() const {
    // The shown objects are the only record of the selection, so a cell with no selectedObj
    // entries never counts as selected.
    return std::any_of(selectedObj.begin(), selectedObj.end(), [](auto* go) { return UI::IsShown(go); });
}

void BattlePassElementUI::SelectElement() {
    // Finishing the running pulse first brings the scale back to rest; a new punch started halfway
    // would take the swollen size as its base.
    if (_pulse) _pulse.Complete();
    // This must come before the highlight is set: the cell listens to the event itself and would
    // otherwise clear its own highlight.
    _event_manager->Send<OnBattlePassElementSelected>();
    _event_manager->Send(Character::ChangePlayerSkin{_data.Id});
    for (auto* go : selectedObj) SetShown(go, true);
    for (auto* img : selectionImages)
        if (img) img->color = selectionColor;
    if (toScale) _pulse = Engine::Tween::PunchScale(*toScale, glm::vec3(0.1f), 1.0f, 1, 1.0f);
}

void BattlePassElementUI::OnElementSelected() {
    for (auto* go : selectedObj) SetShown(go, false);
    for (auto* img : selectionImages)
        if (img) img->color = normalColor;
}

// ---- the window ----

void BattlePassPanel::Read(Engine::ComponentReader& r) { r.Ref("bpElementsParrent", bpElementsParrent); }

void BattlePassPanel::InjectWindow(Engine::Container& c) {
    _config = &c.Resolve<BattlePassConfig>();
    _battlePassManager = &c.Resolve<BattlePassManager>();
    _pool = c.TryResolve<BattlePassElementUI::Pool>();
}

void BattlePassPanel::Start() {
    // Without a pool the window stays empty. A ladder that is already built is not built a second
    // time.
    if (!_pool || !_cells.empty()) return;
    const BattlePassSeason* season = _config->GetSeason(_battlePassManager->CurSeason());
    if (!season) return;
    for (size_t i = 0; i < season->BattlePassElements.size(); ++i) {
        // Rung 0 is the prize of level 2, hence the + 2. The cell is already initialised when
        // Spawn returns, before it gets its parent.
        BattlePassElementUI* cell = _pool->Spawn(season->BattlePassElements[i], static_cast<int>(i) + 2);
        if (!cell) break;
        if (bpElementsParrent) cell->transform().SetParent(bpElementsParrent, false);
        // Set after the parent change so that the cell takes its size from the ladder's container
        // alone.
        cell->transform().SetLocalScale(glm::vec3(1.0f));
        _cells.push_back(cell);
    }
}

// Drops only the pointers. The cells take themselves out of the pool in their own OnDestroy.
void BattlePassPanel::OnDestroy() { _cells.clear(); }

// ---- the widget ----

void BattlePassVidgetPanel::Read(Engine::ComponentReader& r) {
    r.Ref("FillAmountExp", FillAmountExp);
    r.Ref("LevelText", LevelText);
    r.Ref("ExpText", ExpText);
}

void BattlePassVidgetPanel::Inject(Engine::Container& c) {
    _eventManager = &c.Resolve<EventManager>();
    _config = &c.Resolve<BattlePassConfig>();
    _battlePassManager = &c.Resolve<BattlePassManager>();
}

void BattlePassVidgetPanel::Start() {
    if (!_listening) {
        _listening = true;
        _eventManager->Subscribe<Event::ExpSeasonBattlePassEvent>(this, &BattlePassVidgetPanel::UpdatePointSeason);
    }
    // Fills the widget at once, as the event comes only when points are next added.
    UpdatePointSeason();
}

void BattlePassVidgetPanel::OnDestroy() {
    if (_listening) _eventManager->Unsubscribe<Event::ExpSeasonBattlePassEvent>(this, &BattlePassVidgetPanel::UpdatePointSeason);
    _listening = false;
}

// Everything is read afresh from the manager. With rungs at 100 and 250, 175 points show level 2,
// "175 / 250" and a half-full bar; at the top the text stays at "250 / 250".
void BattlePassVidgetPanel::UpdatePointSeason() {
    const int points = _battlePassManager->ExpCount();
    const int level = _battlePassManager->Level();
    if (ExpText) ExpText->text = std::to_string(points) + " / " + std::to_string(_battlePassManager->GetPointForNextLevel());
    if (LevelText) LevelText->text = std::to_string(level);
    if (FillAmountExp)
        FillAmountExp->SetFillAmount(LevelProgress(*_config, _battlePassManager->CurSeason(), level, points));
}

}  // namespace Kerfuzz::BattlePass
