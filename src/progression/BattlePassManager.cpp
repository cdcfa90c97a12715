/*
 * Moves a player along the season's ladder and pays out the rungs reached. Points, season id and
 * received prizes live in one save record, and the level is worked out from the points on demand.
 * Initialize must run after Inject: it fetches the record, switches season if needed and pays what
 * is pending. Later, AddPoint stores the gain, announces it, pays the new rungs through
 * TryGetBPRewards and HandOut, and saves.
 */
#include "progression/BattlePassManager.h"

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "monetisation/AnalyticDataManager.h"
#include "monetisation/ResurrectionManager.h"
#include "progression/BattlePassConfig.h"
#include "progression/BattlePassRewardPopup.h"
#include "progression/BattlePassSaveData.h"
#include "progression/EconomyManager.h"
#include "progression/SaveManager.h"
#include "progression/SkinsConfig.h"
#include "progression/SkinsManager.h"
#include "progression/SpriteSetting.h"

namespace Kerfuzz::BattlePass {

void BattlePassManager::Inject(Engine::Container& c) {
    _config = &c.Resolve<BattlePassConfig>();
    _eventManager = &c.Resolve<EventManager>();
    _saveManager = &c.Resolve<Save::SaveManager>();
    _skinsManager = &c.Resolve<Skins::SkinsManager>();
    _skinsConfig = &c.Resolve<Skins::SkinsConfig>();
    _economyManager = &c.Resolve<Economy::EconomyManager>();
    _resurrectionManager = &c.Resolve<Resurrection::ResurrectionManager>();
    _spriteSetting = &c.Resolve<SpriteSetting>();
    _container = &c;
}

void BattlePassManager::Initialize() {
    _saveData = _saveManager->GetSaveData<Save::BattlePassSaveData>();
    if (!_saveData) return;
    // The season is settled first, so the payout after it reads the season the player is now in.
    // That payout picks up rungs already reached but not yet recorded as received.
    TryChangeSeason();
    TryGetBPRewards();
    Engine::Log::Info("BattlePassManager initialized");
}

int32_t BattlePassManager::CurSeason() const { return _saveData ? _saveData->CurIdSeason() : -1; }

int32_t BattlePassManager::ExpCount() const { return _saveData ? _saveData->CurExp() : 0; }

int32_t BattlePassManager::Level() const { return _config->GetLevelFromExp(CurSeason(), ExpCount()); }

// With rungs at 100 and 250, level 2 gives 250. At the top, level 3, nothing lies ahead, so it
// steps back one level and gives 250 again. Without a season the level is 0 and so is the result.
int32_t BattlePassManager::GetPointForNextLevel() const {
    const int32_t level = Level();
    if (level >= _config->GetMaxLevel(CurSeason())) return _config->GetExpForLevel(CurSeason(), level - 1);
    return _config->GetExpForLevel(CurSeason(), level);
}

void BattlePassManager::TryChangeSeason() {
    const int32_t configured = _config->CurSeason;
    if (configured == -1) Engine::Log::Error("BattlePassManager: Curent Season in config isn't validation!!!");
    if (_saveData->CurIdSeason() == -1 && configured == -1) {
        Engine::Log::Error("BattlePassManager: Have not valid season!!!");
        return;
    }
    if (_saveData->CurIdSeason() == configured) return;
    if (configured < 0) return;  // keep the stored season rather than leave it for none
    // Prizes the player reached in the old season are still theirs.
    if (_saveData->CurIdSeason() != -1) TryGetBPRewards();
    // The payout above has to come before this: it finds its rungs and level through the record's
    // season, which changes here.
    _saveData->SetNewSeason(configured);
    _saveManager->ForceSave();
}

void BattlePassManager::AddPoint(int32_t count) {
    if (!_saveData || count <= 0) return;
    const int32_t season = CurSeason();
    const int32_t maxLevel = _config->GetMaxLevel(season);
    // A season without rungs has a top level of 1 and returns here too, so the threshold lookup
    // below always finds a rung.
    if (maxLevel == 0 || Level() >= maxLevel) return;
    // Never past the last threshold, however many levels one gain jumps.
    const int32_t last = _config->GetExpForLevel(season, maxLevel - 1);
    // Summed in 64 bits so that a huge count can't overflow. With the last rung at 250 and 200
    // points held, a gain of 500 makes 700, and count is cut to 50.
    const int64_t total = static_cast<int64_t>(ExpCount()) + count;
    if (total >= last) count = last - ExpCount();
    _saveData->AddPointForCurSeason(count);
    // Sent once the points are in the record, because the progress widget reads the new totals
    // back from this manager. The save comes last so that it covers both the points and the prizes
    // recorded.
    _eventManager->Send<Event::ExpSeasonBattlePassEvent>();
    TryGetBPRewards();
    _saveManager->ForceSave();
}

// Rung index belongs to level index + 2, so level 3 covers rungs 0 and 1. Repeated calls are fine,
// since rungs recorded as received are skipped.
void BattlePassManager::TryGetBPRewards() {
    // The prizes come from the record's season, looked up by id, the same season its levels use.
    const BattlePassSeason* season = _config->GetSeason(CurSeason());
    if (!season) return;
    for (int32_t index = 0; index + 2 <= Level(); ++index) {
        if (index >= static_cast<int32_t>(season->BattlePassElements.size())) break;
        if (_saveData->IsRewardRecived(index)) continue;
        const BattlePassElement& element = season->BattlePassElements[static_cast<size_t>(index)];
        HandOut(element);
        // Takes no index, so the record relies on rungs being paid in ladder order. A rung of an
        // unsupported type is recorded too, after HandOut has logged the error.
        _saveData->AddRecivedReward();
        // The popup pool is looked up for each prize and may be absent; the prize is then given
        // without a popup.
        if (_container)
            if (auto* pool = _container->TryResolve<BattlePassRewardPopup::Pool>()) pool->Spawn(element);
        _eventManager->Send(OnBattlePassGetReward{&element});
    }
}

void BattlePassManager::HandOut(const BattlePassElement& element) {
    switch (element.Type) {
        case TypePrizeButtlePass::SoftMoney: _economyManager->AddSoftMoney(element.Count); break;
        case TypePrizeButtlePass::HardMoney: _economyManager->AddHardMoney(element.Count); break;
        case TypePrizeButtlePass::Skin:
            // Analytics hears of the skin only when TryOpenSkin reports success, but the caller
            // marks the rung as received either way.
            if (!element.Id.empty() && _skinsManager->TryOpenSkin(element.Id)) {
                const Skins::BaseSkinData* skin = _skinsConfig->GetSkin(element.Id);
                Analytics::AppMetricaWrapper::SkinUnlock(_skinsConfig->GetSkinType(element.Id), element.Id,
                                                         Analytics::PlaceUnlockSkin::BattlePass,
                                                         skin ? skin->RaritySkin : Skins::TypeRaritySkin::None);
            }
            break;
        case TypePrizeButtlePass::RespawnTokens: _resurrectionManager->AddRespawnTokens(element.Count); break;
        default: Engine::Log::Error("Type {0} isn't support!!!", static_cast<int32_t>(element.Type)); break;
    }
}

std::string BattlePassManager::GetSpritePrize(int32_t idSeason, int32_t level) const {
    const BattlePassSeason* season = _config->GetSeason(idSeason);
    if (level < 1 || !season || level >= static_cast<int32_t>(season->BattlePassElements.size())) return {};
    return GetSpritePrize(season->BattlePassElements[static_cast<size_t>(level)]);
}

std::string BattlePassManager::GetSpritePrize(const BattlePassElement& element) const {
    switch (element.Type) {
        case TypePrizeButtlePass::SoftMoney: return _spriteSetting->GetSoftSprite(element.Id);
        case TypePrizeButtlePass::HardMoney: return _spriteSetting->GetHardSprite(element.Id);
        case TypePrizeButtlePass::Skin: {
            const Skins::BaseSkinData* skin = _skinsConfig->GetSkin(element.Id);
            return skin ? skin->PreviewImage : std::string();
        }
        case TypePrizeButtlePass::RespawnTokens: return _spriteSetting->ResurrectionCoinSprite;
        default: Engine::Log::Error("Type {0} isn't support!!!", static_cast<int32_t>(element.Type)); return {};
    }
}

}  // namespace Kerfuzz::BattlePass
