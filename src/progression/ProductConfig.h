#pragma once
// The shop's catalogue: money products, packs, the regular skin rotation (size, length, candidates,
// rarity weights, discounts) and skin prices per kind and rarity.
#include <cstdint>
#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "progression/EconomyTypes.h"
#include "progression/SkinData.h"

namespace Kerfuzz::Shop {

using Economy::TypePackProduct;
using Economy::TypePayment;
using Skins::TypeRaritySkin;

/// When a pack is offered.
enum class TypePackShow : int32_t { OnlyLevelBP = 0, NoPay = 1, Pay = 2 };

struct MoneyProduct {
    std::string Id;
    /// Store product id.
    std::string StoreKeyId;
    int32_t BaseCount = 0;
    /// The player receives BaseCount + BonusCount.
    int32_t BonusCount = 0;
    Economy::TypePayment TypePayment = Economy::TypePayment::Real;
    /// Hard-money price of a soft-for-hard product.
    float Cost = 0.0f;
    /// Money icon id (SpriteSetting).
    std::string IdIcon;
};

struct PackItem {
    /// Skin id for a skin, icon id for money.
    std::string Id;
    Economy::TypePackProduct TypePackProduct = Economy::TypePackProduct::None;
    int32_t Count = 0;
};

struct Pack {
    std::string IdPack;
    /// Store product id.
    std::string StoreKeyId;
    /// Localization key of the pack's name.
    std::string Name;
    std::vector<PackItem> PackItems;
    TypePackShow TypeShow = TypePackShow::OnlyLevelBP;
    /// Battle-pass level from which an OnlyLevelBP pack is offered.
    int32_t ShowLevelBattlePass = 0;
};

struct RarityСhance {
    Skins::TypeRaritySkin TypeRaritySkin = Skins::TypeRaritySkin::None;
    /// Weight in the draw.
    float Chance = 0.0f;
};

struct PriceSkinType {
    Skins::TypeRaritySkin TypeRaritySkin = Skins::TypeRaritySkin::None;
    int32_t Price = 0;
};

/// Prices of one skin kind by rarity.
struct PriceSkin {
    std::vector<PriceSkinType> SoftPrizes;
    std::vector<PriceSkinType> HardPrizes;

    /// The soft price of the rarity; unset: an error and the largest int, so it can't be afforded.
    int32_t GetSoftPrize(TypeRaritySkin rarity) const;
    /// As GetSoftPrize, for hard money.
    int32_t GetHardPrize(TypeRaritySkin rarity) const;
};

struct DiscountValueSkin {
    Skins::TypeRaritySkin TypeRaritySkin = Skins::TypeRaritySkin::None;
    /// Fraction taken off the price; only values strictly between 0 and 1 count.
    float CountDiscount = 0.0f;
};

class ProductConfig {
public:
    std::vector<MoneyProduct> HardMoneyRealProducts;
    std::vector<MoneyProduct> SoftMoneyRealProducts;
    std::vector<MoneyProduct> SoftMoneyHardProducts;
    /// Least and greatest number of discounted regular skins per rotation.
    glm::vec2 RangeDiscount{0.0f};
    int32_t CountRegularSkin = 6;
    /// Length of a rotation, seconds.
    float TimeUpdateRegular = 0.0f;
    std::vector<std::string> AvailablePurchaseSkinIds;
    int32_t CountShowPack = 0;
    std::vector<Pack> Packs;
    std::vector<RarityСhance> RarityСhances;
    PriceSkin BodySkinPrizes;
    PriceSkin FaceSkinPrizes;
    PriceSkin EmotionSkinPrizes;
    std::vector<DiscountValueSkin> DiscountValues;
    /// Store product id of the VIP subscription.
    std::string VipID;

    const MoneyProduct* GetSoftRealMoneyProduct(const std::string& id) const;
    const MoneyProduct* GetSoftHardMoneyProduct(const std::string& id) const;
    const MoneyProduct* GetHardMoneyRealProduct(const std::string& id) const;
    /// The first pack with that IdPack, or with that store id; null when none.
    const Pack* GetPack(const std::string& idPack) const;
    const Pack* GetPackByStoreKey(const std::string& storeKeyId) const;
    /// The discount fraction of a rarity: the first entry strictly between 0 and 1, else 0.
    float GetDiscont(TypeRaritySkin rarity) const;
    /// Authoring check: logs every discount outside 0..1. True when all are inside.
    bool Validate() const;
};

/// A price after a discount, in single precision and truncated towards zero, as the shop charges it.
int32_t DiscountedPrice(int32_t price, float discount);

void from_json(const nlohmann::json& j, MoneyProduct& p);
void from_json(const nlohmann::json& j, PackItem& p);
void from_json(const nlohmann::json& j, Pack& p);
void from_json(const nlohmann::json& j, RarityСhance& r);
void from_json(const nlohmann::json& j, PriceSkinType& p);
void from_json(const nlohmann::json& j, PriceSkin& p);
void from_json(const nlohmann::json& j, DiscountValueSkin& d);
void from_json(const nlohmann::json& j, ProductConfig& c);

}  // namespace Kerfuzz::Shop
