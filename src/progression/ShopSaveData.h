#pragma once
// The shop's current rotation: regular and bonus skin offers, bought packs, and when the rotation ends.
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/DateTime.h"
#include "progression/BaseSaveData.h"

namespace Kerfuzz::Save {

/// One skin on offer.
struct ItemSkin {
    std::string IdSkin;
    /// Bought during this rotation.
    bool IsBuy = false;
    bool IsDiscount = false;

    ItemSkin() = default;
    ItemSkin(std::string idSkin, bool isDiscount) : IdSkin(std::move(idSkin)), IsDiscount(isDiscount) {}

    static constexpr auto SaveFields() {
        return std::tuple{Field("IdSkin", &ItemSkin::IdSkin), Field("IsBuy", &ItemSkin::IsBuy),
                          Field("IsDiscount", &ItemSkin::IsDiscount)};
    }
};

class ShopSaveData : public BaseSaveData<ShopSaveData> {
public:
    std::optional<std::vector<ItemSkin>> RegularItemSkins;
    std::optional<std::vector<ItemSkin>> BonusItemSkins;
    /// Ids of bought packs, in order of purchase.
    std::optional<std::vector<std::string>> BoughtPackIds;
    /// Trusted UTC time at which the rotation ends; the earliest date draws the first one at once.
    Engine::DateTime DateTimeUpdate;

    static constexpr auto SaveFields() {
        return std::tuple{Field("RegularItemSkins", &ShopSaveData::RegularItemSkins),
                          Field("BonusItemSkins", &ShopSaveData::BonusItemSkins),
                          Field("BoughtPackIds", &ShopSaveData::BoughtPackIds),
                          Field("DateTimeUpdate", &ShopSaveData::DateTimeUpdate)};
    }
};

}  // namespace Kerfuzz::Save
