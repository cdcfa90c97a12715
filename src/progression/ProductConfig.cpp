/*
 * Answers look-ups in the shop's catalogue and fills that catalogue from JSON. The look-ups are
 * linear scans where the first match wins, and those that return a pointer point into the config's
 * own lists, so the pointer lasts only until that list is changed or reloaded. Reading starts at
 * the ProductConfig overload of from_json at the end, which takes the fields one by one and then
 * runs Validate over the discounts just read. DiscountedPrice stands apart from the config and
 * takes the fraction that GetDiscont yields.
 */
#include "progression/ProductConfig.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/JsonMath.h"
#include "engine/core/Log.h"
#include "engine/io/JsonFields.h"

namespace Kerfuzz::Shop {
namespace {

// A rarity listed twice takes the price of its first entry. The fallback is a real number, not an
// error code, so callers that do arithmetic on it must allow for the largest int.
int32_t FindPrice(const std::vector<PriceSkinType>& prices, TypeRaritySkin rarity, const char* error) {
    for (const auto& p : prices)
        if (p.TypeRaritySkin == rarity) return p.Price;
    Engine::Log::Error("{0}", error);
    return std::numeric_limits<int32_t>::max();
}

const MoneyProduct* FindProduct(const std::vector<MoneyProduct>& products, const std::string& id) {
    for (const auto& p : products)
        if (p.Id == id) return &p;
    // Null is the ordinary answer for an unknown id and is not logged, so callers must test for
    // it.
    return nullptr;
}

}  // namespace

int32_t PriceSkin::GetSoftPrize(TypeRaritySkin rarity) const {
    return FindPrice(SoftPrizes, rarity, "Soft Prize for TypeRaritySkin isn't set");
}

int32_t PriceSkin::GetHardPrize(TypeRaritySkin rarity) const {
    return FindPrice(HardPrizes, rarity, "Hard Prize for TypeRaritySkin isn't set");
}

// The three money look-ups differ only in the list they search; an id present in another list is
// not found here.
const MoneyProduct* ProductConfig::GetSoftRealMoneyProduct(const std::string& id) const {
    return FindProduct(SoftMoneyRealProducts, id);
}
const MoneyProduct* ProductConfig::GetSoftHardMoneyProduct(const std::string& id) const {
    return FindProduct(SoftMoneyHardProducts, id);
}
const MoneyProduct* ProductConfig::GetHardMoneyRealProduct(const std::string& id) const {
    return FindProduct(HardMoneyRealProducts, id);
}

const Pack* ProductConfig::GetPack(const std::string& idPack) const {
    for (const auto& p : Packs)
        if (p.IdPack == idPack) return &p;
    return nullptr;
}

const Pack* ProductConfig::GetPackByStoreKey(const std::string& storeKeyId) const {
    // Packs without a store key keep an empty StoreKeyId, so an empty argument would otherwise
    // match the first of them.
    if (storeKeyId.empty()) return nullptr;
    for (const auto& p : Packs)
        if (p.StoreKeyId == storeKeyId) return &p;
    return nullptr;
}

float ProductConfig::GetDiscont(TypeRaritySkin rarity) const {
    // An entry outside the open range is passed over rather than ending the search: with 1.0 and
    // then 0.3 for the same rarity, the result is 0.3.
    for (const auto& d : DiscountValues)
        if (d.TypeRaritySkin == rarity && d.CountDiscount > 0.0f && d.CountDiscount < 1.0f) return d.CountDiscount;
    return 0.0f;
}

bool ProductConfig::Validate() const {
    bool ok = true;
    for (const auto& d : DiscountValues) {
        // The bounds themselves pass here, though GetDiscont ignores them: an entry of exactly 0
        // or 1 is not reported and gives no discount.
        if (d.CountDiscount < 0.0f || d.CountDiscount > 1.0f) {
            Engine::Log::Error("Discount for {0} is {1}, it must be between 0 and 1!!!",
                               static_cast<int32_t>(d.TypeRaritySkin), d.CountDiscount);
            // The loop goes on after a bad entry, so one run reports them all.
            ok = false;
        }
    }
    return ok;
}

// For example, 99 with a discount of 0.25 gives 74.25 and is charged as 74. The upper test is
// written as a negation so that a NaN also ends in the largest int instead of reaching the cast.
int32_t DiscountedPrice(int32_t price, float discount) {
    const float value = static_cast<float>(price) * (1.0f - discount);
    // An unset price is the largest int, which single precision rounds up past the int range.
    if (!(value < 2147483648.0f)) return std::numeric_limits<int32_t>::max();
    // Converting a float outside the int range is undefined in C++, so both ends are cut off
    // before the cast.
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// nlohmann::json finds from_json by argument-dependent look-up, so these overloads must stay in
// the namespace of the types they read.
void from_json(const nlohmann::json& j, MoneyProduct& p) {
    Engine::JsonReadField(j, "Id", p.Id);
    Engine::JsonReadField(j, "StoreKeyId", p.StoreKeyId);
    Engine::JsonReadField(j, "BaseCount", p.BaseCount);
    Engine::JsonReadField(j, "BonusCount", p.BonusCount);
    Engine::JsonReadField(j, "TypePayment", p.TypePayment);
    Engine::JsonReadField(j, "Cost", p.Cost);
    Engine::JsonReadField(j, "IdIcon", p.IdIcon);
}

void from_json(const nlohmann::json& j, PackItem& p) {
    Engine::JsonReadField(j, "Id", p.Id);
    Engine::JsonReadField(j, "TypePackProduct", p.TypePackProduct);
    Engine::JsonReadField(j, "Count", p.Count);
}

void from_json(const nlohmann::json& j, Pack& p) {
    Engine::JsonReadField(j, "IdPack", p.IdPack);
    Engine::JsonReadField(j, "StoreKeyId", p.StoreKeyId);
    Engine::JsonReadField(j, "Name", p.Name);
    Engine::JsonReadField(j, "PackItems", p.PackItems);
    Engine::JsonReadField(j, "TypeShow", p.TypeShow);
    Engine::JsonReadField(j, "ShowLevelBattlePass", p.ShowLevelBattlePass);
}

void from_json(const nlohmann::json& j, RarityСhance& r) {
    Engine::JsonReadField(j, "TypeRaritySkin", r.TypeRaritySkin);
    Engine::JsonReadField(j, "Chance", r.Chance);
}

void from_json(const nlohmann::json& j, PriceSkinType& p) {
    Engine::JsonReadField(j, "TypeRaritySkin", p.TypeRaritySkin);
    Engine::JsonReadField(j, "Price", p.Price);
}

void from_json(const nlohmann::json& j, PriceSkin& p) {
    Engine::JsonReadField(j, "SoftPrizes", p.SoftPrizes);
    Engine::JsonReadField(j, "HardPrizes", p.HardPrizes);
}

void from_json(const nlohmann::json& j, DiscountValueSkin& d) {
    Engine::JsonReadField(j, "TypeRaritySkin", d.TypeRaritySkin);
    Engine::JsonReadField(j, "CountDiscount", d.CountDiscount);
}

void from_json(const nlohmann::json& j, ProductConfig& c) {
    Engine::JsonReadField(j, "HardMoneyRealProducts", c.HardMoneyRealProducts);
    Engine::JsonReadField(j, "SoftMoneyRealProducts", c.SoftMoneyRealProducts);
    Engine::JsonReadField(j, "SoftMoneyHardProducts", c.SoftMoneyHardProducts);
    Engine::JsonReadField(j, "RangeDiscount", c.RangeDiscount);
    Engine::JsonReadField(j, "CountRegularSkin", c.CountRegularSkin);
    Engine::JsonReadField(j, "TimeUpdateRegular", c.TimeUpdateRegular);
    Engine::JsonReadField(j, "AvailablePurchaseSkinIds", c.AvailablePurchaseSkinIds);
    Engine::JsonReadField(j, "CountShowPack", c.CountShowPack);
    Engine::JsonReadField(j, "Packs", c.Packs);
    // The letter before "hances" is a Cyrillic one, in the key as in the member, so a key typed
    // with a Latin C doesn't match.
    Engine::JsonReadField(j, "RarityСhances", c.RarityСhances);
    Engine::JsonReadField(j, "BodySkinPrizes", c.BodySkinPrizes);
    Engine::JsonReadField(j, "FaceSkinPrizes", c.FaceSkinPrizes);
    Engine::JsonReadField(j, "EmotionSkinPrizes", c.EmotionSkinPrizes);
    Engine::JsonReadField(j, "DiscountValues", c.DiscountValues);
    Engine::JsonReadField(j, "VipID", c.VipID);
    // Must follow the reading of DiscountValues. The result is dropped on purpose of loading: a
    // bad discount is logged, the config stays in use, and GetDiscont skips the entry.
    c.Validate();
}

}  // namespace Kerfuzz::Shop
