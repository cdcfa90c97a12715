#pragma once
// The shop: a rotating offer of skins drawn by rarity (some discounted) that renews every rotation
// of trusted time, bonus skins filling the places of packs that can't be shown, packs bought through
// the store, and money products. Prices are the catalogue's per kind and rarity, discounts applied in
// single precision and truncated.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"
#include "progression/ProductConfig.h"
#include "progression/ShopSaveData.h"

class EventManager;
namespace IAP {
class InAppManager;
}
namespace Kerfuzz::Save {
class SaveManager;
}
namespace Kerfuzz::Skins {
class SkinsManager;
class SkinsConfig;
}  // namespace Kerfuzz::Skins
namespace Kerfuzz::Economy {
class EconomyManager;
}
namespace Kerfuzz::Ad {
class AdManager;
}
namespace Kerfuzz::BattlePass {
class BattlePassManager;
class BattlePassConfig;
}  // namespace Kerfuzz::BattlePass
namespace Kerfuzz::TimeUtils {
class TimeManager;
class Timer;
}  // namespace Kerfuzz::TimeUtils

namespace Kerfuzz::Shop {

class ShopManager : public Engine::IInitializable {
public:
    ShopManager();
    ~ShopManager() override;

    void Inject(Engine::Container& container);
    void Initialize() override;

    std::vector<Save::ItemSkin>& RegularItemSkins();
    std::vector<Save::ItemSkin>& BonusItemSkins();
    Save::ShopSaveData* SaveData() const { return _saveData; }
    /// The packs to show now (worked out when empty).
    const std::vector<const Pack*>& ActivePacks();
    bool IsPackActive(const std::string& idPack);
    /// The skin is in the regular or the bonus offer.
    bool IsExistRegularSkin(const std::string& idSkin) const;
    /// The offer item of a skin (regular first, then bonus), or null.
    Save::ItemSkin* FindItem(const std::string& idSkin);
    /// The price table of the skin's kind; an empty one (logged) for a skin of no kind.
    PriceSkin GetPriceSkin(const std::string& idSkin) const;
    /// The price the offer charges for a skin now (discount applied); the largest int when unknown.
    int32_t GetPrice(const std::string& idSkin, TypePayment typePayment);
    /// Buys an offered skin for soft or hard money; nothing without the balance, for a skin already
    /// bought or opened, or for one not on offer. True when bought.
    bool BuyRegularSkin(const std::string& idSkin, TypePayment typePayment);
    /// Starts the store purchase of a pack (after a restore, whatever its result).
    void BuyPack(const std::string& packId);
    /// Hands out a pack's contents and marks it bought (by IdPack, or by its store id). The caller saves.
    bool ConfirmPack(const std::string& packId, bool nonconsumableOnly);
    /// Draws a new offer when the rotation is over.
    void TryGenerateRegular();

private:
    std::vector<std::string> GenerateListSkinWithRarity(std::vector<std::string> skins, int count) const;
    std::vector<std::string> Candidates() const;
    void TryCreateTimeRegular();
    void OnRegularEnd();
    void FindActivePacks();
    void TryRestorePacks();
    void OnDateTimeSetting();
    void OnStoreEndInit(bool success);
    void OnRestore();
    void RegisterDeliveries();
    void DeliverMoney(const MoneyProduct& product, bool hard);

    const ProductConfig* _productConfig = nullptr;
    Skins::SkinsManager* _skinsManager = nullptr;
    const Skins::SkinsConfig* _skinsConfig = nullptr;
    TimeUtils::TimeManager* _timeManager = nullptr;
    EventManager* _eventManager = nullptr;
    Save::SaveManager* _saveManager = nullptr;
    Economy::EconomyManager* _economyManager = nullptr;
    Ad::AdManager* _adManager = nullptr;
    BattlePass::BattlePassManager* _battlePassManager = nullptr;
    const BattlePass::BattlePassConfig* _battlePassConfig = nullptr;
    IAP::InAppManager* _inAppManager = nullptr;
    Engine::Container* _container = nullptr;
    Save::ShopSaveData* _saveData = nullptr;
    std::unique_ptr<TimeUtils::Timer> _timer;
    std::vector<const Pack*> _activePacks;
};

}  // namespace Kerfuzz::Shop
