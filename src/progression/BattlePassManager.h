#pragma once
// Battle-pass progress: the player's points per season, the level they reach, and each level's
// prize handed out (with a reward popup) as soon as the level is reached, strictly in ladder order.
// The season changes only when the configuration names another one, at the next start.
#include <cstdint>
#include <string>

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

class EventManager;
class BattlePassRewardPopup;

namespace Kerfuzz {
class SpriteSetting;
}
namespace Kerfuzz::Save {
class SaveManager;
class BattlePassSaveData;
}  // namespace Kerfuzz::Save
namespace Kerfuzz::Skins {
class SkinsManager;
class SkinsConfig;
}  // namespace Kerfuzz::Skins
namespace Kerfuzz::Economy {
class EconomyManager;
}
namespace Kerfuzz::Resurrection {
class ResurrectionManager;
}

namespace Kerfuzz::BattlePass {

class BattlePassConfig;
struct BattlePassElement;

class BattlePassManager : public Engine::IInitializable {
public:
    void Inject(Engine::Container& c);
    /// Takes the record, enters the configured season if it changed, hands out pending prizes.
    void Initialize() override;

    /// The season the player is in (-1: none).
    int32_t CurSeason() const;
    /// Points of the current season.
    int32_t ExpCount() const;
    /// Level reached in the current season (0 without a valid season).
    int32_t Level() const;
    /// Points at which the current level ends; at the top level, the last threshold.
    int32_t GetPointForNextLevel() const;
    /// Adds season points, never past the last threshold; hands out the prizes reached, then saves.
    /// Nothing happens at the top level or for a count of 0 or less.
    void AddPoint(int32_t count);
    /// Picture of the prize at rung `level` (from 0) of a season; empty when none.
    std::string GetSpritePrize(int32_t idSeason, int32_t level) const;
    /// Picture of any rung's prize; empty (an error for an unknown type) when none.
    std::string GetSpritePrize(const BattlePassElement& element) const;

    Save::BattlePassSaveData* SaveData() const { return _saveData; }
    const BattlePassConfig& Config() const { return *_config; }

private:
    void TryChangeSeason();
    void TryGetBPRewards();
    void HandOut(const BattlePassElement& element);

    const BattlePassConfig* _config = nullptr;
    EventManager* _eventManager = nullptr;
    Save::SaveManager* _saveManager = nullptr;
    Skins::SkinsManager* _skinsManager = nullptr;
    const Skins::SkinsConfig* _skinsConfig = nullptr;
    Economy::EconomyManager* _economyManager = nullptr;
    Resurrection::ResurrectionManager* _resurrectionManager = nullptr;
    const SpriteSetting* _spriteSetting = nullptr;
    Engine::Container* _container = nullptr;
    Save::BattlePassSaveData* _saveData = nullptr;
};

}  // namespace Kerfuzz::BattlePass
