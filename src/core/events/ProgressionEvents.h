#pragma once
// Events of skins, the shop and the battle pass (namespaces Kerfuzz::Skins, Kerfuzz::Shop, Kerfuzz::BattlePass).
#include <string>

namespace Kerfuzz::Skins {

/// A skin was unlocked.
struct OnNewSkinOpened {
    std::string IdSkin;
};

}  // namespace Kerfuzz::Skins

namespace Kerfuzz::Shop {

struct OnOpenShopConfirmSkin {};

}  // namespace Kerfuzz::Shop

namespace Kerfuzz::BattlePass {

struct BattlePassElement;

struct OnBattlePassElementSelected {};
/// A battle-pass prize was handed out.
struct OnBattlePassGetReward {
    const BattlePassElement* Reward = nullptr;  ///< the element in the battle-pass configuration
};

}  // namespace Kerfuzz::BattlePass
