/*
 * Fills a saved offer of skins, sells them for in-game money, and hands out packs and money bought
 * through the store. A redraw is tried at start-up, on a time event and when the timer ends, and
 * goes ahead once trusted time reaches the saved deadline. For packs, a delivery or a restore
 * finds the id missing from BoughtPackIds, ConfirmPack gives the contents and records the id, and
 * FindActivePacks works out what to show next. The offer and the bought ids live in the
 * ShopSaveData record and are written out by ForceSave. Inject must come before Initialize.
 */
#include "progression/ShopManager.h"

#include <algorithm>
#include <limits>

#include "core/EventManager.h"
#include "core/Events.h"
#include "core/RandUtils.h"
#include "engine/core/Random.h"
#include "engine/core/Log.h"
#include "monetisation/AdManager.h"
#include "monetisation/AnalyticDataManager.h"
#include "monetisation/InAppManager.h"
#include "progression/BattlePassConfig.h"
#include "progression/BattlePassManager.h"
#include "progression/BattlePassRewardPopup.h"
#include "progression/EconomyManager.h"
#include "progression/SaveManager.h"
#include "progression/SkinsConfig.h"
#include "progression/SkinsManager.h"
#include "progression/TimeManager.h"
#include "progression/Timer.h"

namespace Kerfuzz::Shop {

using Analytics::PlaceUnlockSkin;
using Save::ItemSkin;

// Constructor and destructor are defined here because the header only forward-declares Timer, and
// the unique_ptr that holds it needs the complete type to delete it.
ShopManager::ShopManager() = default;
ShopManager::~ShopManager() = default;

void ShopManager::Inject(Engine::Container& c) {
    _productConfig = &c.Resolve<ProductConfig>();
    _skinsManager = &c.Resolve<Skins::SkinsManager>();
    _skinsConfig = &c.Resolve<Skins::SkinsConfig>();
    _timeManager = &c.Resolve<TimeUtils::TimeManager>();
    _eventManager = &c.Resolve<EventManager>();
    _saveManager = &c.Resolve<Save::SaveManager>();
    _economyManager = &c.Resolve<Economy::EconomyManager>();
    _adManager = &c.Resolve<Ad::AdManager>();
    _battlePassManager = &c.Resolve<BattlePass::BattlePassManager>();
    _battlePassConfig = &c.Resolve<BattlePass::BattlePassConfig>();
    _inAppManager = &c.Resolve<IAP::InAppManager>();
    _container = &c;
}

void ShopManager::Initialize() {
    _saveData = _saveManager->GetSaveData<Save::ShopSaveData>();
    if (!_saveData) return;
    // A list absent from the record becomes an empty one. Later code dereferences BoughtPackIds
    // without a check, so this has to happen before deliveries are registered or packs are looked
    // up.
    if (!_saveData->RegularItemSkins) _saveData->RegularItemSkins.emplace();
    if (!_saveData->BonusItemSkins) _saveData->BonusItemSkins.emplace();
    if (!_saveData->BoughtPackIds) _saveData->BoughtPackIds.emplace();

    RegisterDeliveries();
    _eventManager->Subscribe<Event::DateTimeSettingEvent>(this, &ShopManager::OnDateTimeSetting);
    // Without validated time no offer is drawn here; the DateTimeSettingEvent subscribed just
    // above does the same two steps later.
    if (_timeManager->IsTimeValidate()) {
        TryGenerateRegular();
        TryCreateTimeRegular();
    }
    // Restoring comes before FindActivePacks because the bought list decides which packs are
    // shown. If the store is not ready yet, FindActivePacks returns at once and OnStoreEndInit
    // repeats both steps.
    if (_inAppManager->IsInitialized()) TryRestorePacks();
    FindActivePacks();
    _eventManager->Subscribe<IAP::OnStoreEndInit>(this, [this](IAP::OnStoreEndInit& e) { OnStoreEndInit(e.Success); });
    _eventManager->Subscribe<IAP::OnRestorePurchases>(this, &ShopManager::OnRestore);
    Engine::Log::Info("ShopManager initialized");
}

// The reference stays valid across redraws, but the items in it do not: TryGenerateRegular
// replaces the list's contents, so don't keep an ItemSkin pointer or iterator past a redraw.
// Without a record the shared empty list is returned.
std::vector<ItemSkin>& ShopManager::RegularItemSkins() {
    static std::vector<ItemSkin> none;
    return _saveData && _saveData->RegularItemSkins ? *_saveData->RegularItemSkins : none;
}

std::vector<ItemSkin>& ShopManager::BonusItemSkins() {
    static std::vector<ItemSkin> none;
    return _saveData && _saveData->BonusItemSkins ? *_saveData->BonusItemSkins : none;
}

void ShopManager::OnDateTimeSetting() {
    // Drawing first moves an expired deadline into the future, and TryCreateTimeRegular starts the
    // timer only for a deadline that is still ahead.
    TryGenerateRegular();
    TryCreateTimeRegular();
}

void ShopManager::OnStoreEndInit(bool success) {
    if (!success) return;
    TryRestorePacks();
    FindActivePacks();
    _eventManager->Send<Event::PackUpdateEvent>();
}

void ShopManager::OnRestore() {
    TryRestorePacks();
    FindActivePacks();
    _eventManager->Send<Event::PackUpdateEvent>();
}

// ---- the regular offer ----

std::vector<std::string> ShopManager::GenerateListSkinWithRarity(std::vector<std::string> pool, int count) const {
    // Draws in two steps: a rarity by weight, then a skin of that rarity. The pool is the method's
    // own copy, so drawn ids can be removed from it without touching the caller's list. The result
    // can be shorter than count, and is empty for a count of zero or less.
    std::vector<std::string> result;
    std::vector<Skins::TypeRaritySkin> rarities;
    std::vector<float> weights;
    for (const auto& r : _productConfig->RarityСhances) {
        rarities.push_back(r.TypeRaritySkin);
        weights.push_back(r.Chance);
    }
    // Each pass removes either one id from the pool or one rarity from the choice, so the loop
    // ends even when the pool can't supply count skins. With one common and two rare skins and a
    // count of 3, the second pick of common finds nothing, drops that rarity, and the remaining
    // draws are all rare.
    while (static_cast<int>(result.size()) < count && !rarities.empty()) {
        const auto* rarity = Utils::RandUtils::GetRandomValueWithWeight(rarities, weights);
        if (!rarity) break;
        const Skins::TypeRaritySkin chosen = *rarity;
        std::vector<std::string> matching;
        for (const auto& id : pool) {
            const Skins::BaseSkinData* skin = _skinsConfig->GetSkin(id);
            if (skin && skin->RaritySkin == chosen) matching.push_back(id);
        }
        if (!matching.empty()) {
            const std::string id = *Utils::RandUtils::GetRandomObject(matching);
            if (!id.empty()) result.push_back(id);
            // Removing the id keeps a skin from being drawn twice. An empty id is removed as well,
            // but is not counted as drawn.
            pool.erase(std::find(pool.begin(), pool.end(), id));
        } else {
            // The picked pointer points into rarities, so its distance from the start is the
            // index. Both vectors lose that same index, which keeps each weight beside its rarity.
            const auto at = static_cast<size_t>(rarity - rarities.data());
            rarities.erase(rarities.begin() + static_cast<std::ptrdiff_t>(at));
            weights.erase(weights.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    return result;
}

std::vector<std::string> ShopManager::Candidates() const {
    // Skins given by a pack or by any battle pass season are held back from the offer, whether or
    // not that pack or season is current. The remaining ids keep the catalogue's order, without
    // open skins or repeats.
    std::vector<std::string> excluded;
    for (const auto& pack : _productConfig->Packs)
        for (const auto& item : pack.PackItems)
            if (item.TypePackProduct == TypePackProduct::Skin && !item.Id.empty()) excluded.push_back(item.Id);
    for (const auto& season : _battlePassConfig->BattlePassSeasons)
        for (const auto& element : season.BattlePassElements)
            if (element.Type == Economy::TypePrizeButtlePass::Skin && !element.Id.empty()) excluded.push_back(element.Id);
    std::vector<std::string> candidates;
    for (const auto& id : _productConfig->AvailablePurchaseSkinIds) {
        if (_skinsManager->IsSkinOpen(id)) continue;
        if (std::find(excluded.begin(), excluded.end(), id) != excluded.end()) continue;
        if (std::find(candidates.begin(), candidates.end(), id) != candidates.end()) continue;
        candidates.push_back(id);
    }
    return candidates;
}

void ShopManager::TryGenerateRegular() {
    const Engine::Random::StreamScope stream("shop");  // drawn when the trusted time comes, not in play order
    if (!_saveData) return;
    const Engine::DateTime now = _timeManager->GetDateTime();
    // A deadline equal to now counts as over. Calling this early changes nothing, so callers need
    // not check the time themselves.
    if (_saveData->DateTimeUpdate > now) return;

    std::vector<std::string> candidates = Candidates();
    const std::vector<std::string> drawn = GenerateListSkinWithRarity(candidates, _productConfig->CountRegularSkin);
    auto& regular = _saveData->RegularItemSkins.emplace();
    auto& bonus = _saveData->BonusItemSkins.emplace();
    // The new deadline counts from now, not from the old one, so a player who was away for several
    // rotations gets one new offer with a full period ahead.
    _saveData->DateTimeUpdate = now.AddSeconds(_productConfig->TimeUpdateRegular);
    for (const auto& id : drawn) regular.emplace_back(id, false);

    const int n = Utils::RandUtils::Range(static_cast<int>(_productConfig->RangeDiscount.x),
                                          static_cast<int>(_productConfig->RangeDiscount.y) + 1);
    // Never more discounts than skins drawn.
    const int discounted = std::clamp(n, 0, static_cast<int>(regular.size()));
    // Discounts go to the first skins in drawing order. With 3 skins drawn and n at 5, the clamp
    // gives 3 and all are discounted; a negative n gives none.
    for (int i = 0; i < discounted; ++i) regular[static_cast<size_t>(i)].IsDiscount = true;

    // Two bonus skins are asked for per free pack place: with CountShowPack at 3 and one active
    // pack, up to 4 are drawn. While the store is not initialized and no packs have been worked
    // out, every place counts as free. Leaving out the skins already drawn keeps a skin from being
    // in both lists.
    const int activePacks = static_cast<int>(ActivePacks().size());
    if (activePacks < _productConfig->CountShowPack) {
        std::vector<std::string> rest;
        for (const auto& id : candidates)
            if (std::find(drawn.begin(), drawn.end(), id) == drawn.end()) rest.push_back(id);
        for (const auto& id : GenerateListSkinWithRarity(rest, 2 * (_productConfig->CountShowPack - activePacks)))
            bonus.emplace_back(id, true);
    }
    _saveManager->ForceSave();
    // Every new offer is announced, also one drawn when trusted time arrives, so an open shop shows it.
    _eventManager->Send<Event::RegularProductsUpdateEvent>();
}

void ShopManager::TryCreateTimeRegular() {
    if (!_saveData || !(_saveData->DateTimeUpdate > _timeManager->GetDateTime())) return;
    // The timer and its callbacks are made once; later calls only start it again with the current
    // deadline.
    if (!_timer) {
        _timer = _container->Resolve<TimeUtils::Timer::Factory>().Create();
        _timer->OnUpdateTime = [this](float seconds) { _eventManager->Send(Event::RegularTimerUpdateEvent{seconds}); };
        _timer->OnComplite = [this] { OnRegularEnd(); };
    }
    _timer->StartTimer(_saveData->DateTimeUpdate);
}

void ShopManager::OnRegularEnd() { TryGenerateRegular(); }

// ---- prices and skins ----

bool ShopManager::IsExistRegularSkin(const std::string& idSkin) const {
    // The cast is needed because FindItem returns an item the caller may change; the search itself
    // changes nothing.
    return const_cast<ShopManager*>(this)->FindItem(idSkin) != nullptr;
}

ItemSkin* ShopManager::FindItem(const std::string& idSkin) {
    for (auto* list : {&RegularItemSkins(), &BonusItemSkins()})
        for (auto& item : *list)
            if (item.IdSkin == idSkin) return &item;
    return nullptr;
}

PriceSkin ShopManager::GetPriceSkin(const std::string& idSkin) const {
    switch (_skinsConfig->GetSkinType(idSkin)) {
        case Skins::SkinType::BaseColor: return _productConfig->BodySkinPrizes;
        case Skins::SkinType::Face: return _productConfig->FaceSkinPrizes;
        case Skins::SkinType::Emotion: return _productConfig->EmotionSkinPrizes;
        default:
            Engine::Log::Error("Skin Type: {0} isn't support!!!", static_cast<int32_t>(_skinsConfig->GetSkinType(idSkin)));
            return {};
    }
}

int32_t ShopManager::GetPrice(const std::string& idSkin, TypePayment typePayment) {
    const ItemSkin* item = FindItem(idSkin);
    const Skins::BaseSkinData* skin = _skinsConfig->GetSkin(idSkin);
    // The largest int stands for "no price", so the balance check in BuyRegularSkin turns down a
    // skin that is not on offer or not in the config.
    if (!item || !skin) return std::numeric_limits<int32_t>::max();
    const float discount = item->IsDiscount ? _productConfig->GetDiscont(skin->RaritySkin) : 0.0f;
    const PriceSkin prices = GetPriceSkin(idSkin);
    // Any payment type other than SoftMoney gets the hard price; BuyRegularSkin rejects the
    // unsupported types before it asks.
    const int32_t base = typePayment == TypePayment::SoftMoney ? prices.GetSoftPrize(skin->RaritySkin)
                                                               : prices.GetHardPrize(skin->RaritySkin);
    return DiscountedPrice(base, discount);
}

bool ShopManager::BuyRegularSkin(const std::string& idSkin, TypePayment typePayment) {
    ItemSkin* item = FindItem(idSkin);
    if (!item) return false;
    if (typePayment != TypePayment::SoftMoney && typePayment != TypePayment::HardMoney) {
        Engine::Log::Error("Not supported payment type");
        return false;
    }
    // A skin the player already has is never charged again.
    if (item->IsBuy || _skinsManager->IsSkinOpen(idSkin)) {
        Engine::Log::Warning("Skin {0} is already bought!!!", idSkin);
        return false;
    }
    const Skins::BaseSkinData* skin = _skinsConfig->GetSkin(idSkin);
    if (!skin) return false;
    const int32_t price = GetPrice(idSkin, typePayment);
    const bool soft = typePayment == TypePayment::SoftMoney;
    const int32_t balance = soft ? _economyManager->SoftMoney() : _economyManager->HardMoney();
    // Every refusal comes before this point, so a failed purchase leaves money, item and skin
    // untouched. A balance equal to the price is enough: 500 against 500 leaves 0.
    if (balance < price) return false;
    if (soft) _economyManager->AddSoftMoney(-price);
    else _economyManager->AddHardMoney(-price);
    item->IsBuy = true;
    _skinsManager->TryOpenSkin(idSkin);
    // A skin marked as discounted whose rarity has a discount of zero is reported as a full-price
    // unlock.
    const bool discounted = item->IsDiscount && _productConfig->GetDiscont(skin->RaritySkin) != 0.0f;
    const PlaceUnlockSkin place = soft ? (discounted ? PlaceUnlockSkin::SoftDiscount : PlaceUnlockSkin::Soft)
                                       : (discounted ? PlaceUnlockSkin::HardDiscount : PlaceUnlockSkin::Hard);
    Analytics::AppMetricaWrapper::SkinUnlock(_skinsConfig->GetSkinType(idSkin), idSkin, place, skin->RaritySkin);
    // One save at the end covers the purchase, after the balance, the item and the skin have all
    // been changed.
    _saveManager->ForceSave();
    return true;
}

// ---- packs ----

const std::vector<const Pack*>& ShopManager::ActivePacks() {
    // An empty list is worked out again on each call, so it fills by itself once the store is
    // ready. The pointers lead into the catalogue's Packs, which must not be changed while they
    // are held.
    if (_activePacks.empty()) FindActivePacks();
    return _activePacks;
}

bool ShopManager::IsPackActive(const std::string& idPack) {
    for (const Pack* p : ActivePacks())
        if (p->IdPack == idPack) return true;
    return false;
}

void ShopManager::FindActivePacks() {
    // Returning early leaves the previous list as it was; a new one replaces it only when
    // complete.
    if (!_saveData || !_inAppManager->IsInitialized()) return;
    const auto& bought = *_saveData->BoughtPackIds;
    std::vector<const Pack*> open;
    for (const auto& pack : _productConfig->Packs)
        if (std::find(bought.begin(), bought.end(), pack.IdPack) == bought.end()) open.push_back(&pack);
    std::vector<const Pack*> active;
    // The first place goes to the first unbought NoPay pack while nothing has been bought, or to
    // the first unbought Pay pack after any purchase. OnlyLevelBP packs the player's level has
    // reached fill the rest in catalogue order. With CountShowPack at 2, no purchases and level 5,
    // that is one NoPay pack and the first OnlyLevelBP pack that asks for level 5 or less.
    const TypePackShow wanted = bought.empty() ? TypePackShow::NoPay : TypePackShow::Pay;
    for (const Pack* p : open)
        if (p->TypeShow == wanted) {
            active.push_back(p);
            break;
        }
    const int level = _battlePassManager->Level();
    for (const Pack* p : open) {
        if (static_cast<int>(active.size()) >= _productConfig->CountShowPack) break;
        if (p->TypeShow == TypePackShow::OnlyLevelBP && p->ShowLevelBattlePass <= level) active.push_back(p);
    }
    _activePacks = std::move(active);
}

void ShopManager::BuyPack(const std::string& packId) {
    // The pack is looked up inside the callback, after the restore, so one recorded as bought in
    // the meantime is logged as not found instead of being bought again. The id is captured by
    // copy because the callback may outlive the caller's string.
    _inAppManager->RestorePurchases([this, packId](bool) {
        const Pack* pack = nullptr;
        const auto& bought = *_saveData->BoughtPackIds;
        for (const auto& p : _productConfig->Packs)
            if (p.IdPack == packId && std::find(bought.begin(), bought.end(), p.IdPack) == bought.end()) pack = &p;
        if (!pack) {
            Engine::Log::Error("Pack with store id {0} isn't find!!!!!", packId);
            return;
        }
        if (pack->StoreKeyId.empty()) {
            Engine::Log::Error("Store key {0} is empty for {1} pack", pack->IdPack, pack->StoreKeyId);
            return;
        }
        // The contents come with the delivery registered for the pack's store id; here only the reports.
        _inAppManager->BuyProductID(
            pack->StoreKeyId,
            [this](const IAP::StoreProduct& product) {
                const std::string& id = product.definition.id;
                Analytics::ReportPurchase(id, _inAppManager->GetCurrency(id), _inAppManager->GetPriceWichoutCurrency(id),
                                          Analytics::PaymentType::Pack);
            },
            {});
    });
}

bool ShopManager::ConfirmPack(const std::string& packId, bool nonconsumableOnly) {
    // A store purchase names the pack by its store id; both ids are accepted.
    const Pack* pack = _productConfig->GetPack(packId);
    if (!pack) pack = _productConfig->GetPackByStoreKey(packId);
    if (!pack) {
        Engine::Log::Error("Pack with id {0} isn't find in active packs!!!!!", packId);
        return false;
    }
    for (const auto& item : pack->PackItems) {
        switch (item.TypePackProduct) {
            case TypePackProduct::SoftMoney:
                // With nonconsumableOnly set, money is left out while skins and the ad switch-off
                // are still given.
                if (!nonconsumableOnly) _economyManager->AddSoftMoney(item.Count);
                break;
            case TypePackProduct::HardMoney:
                if (!nonconsumableOnly) _economyManager->AddHardMoney(item.Count);
                break;
            case TypePackProduct::Skin: {
                if (_skinsManager->TryOpenSkin(item.Id)) {
                    const Skins::BaseSkinData* skin = _skinsConfig->GetSkin(item.Id);
                    Analytics::AppMetricaWrapper::SkinUnlock(_skinsConfig->GetSkinType(item.Id), item.Id,
                                                             PlaceUnlockSkin::Pack,
                                                             skin ? skin->RaritySkin : Skins::TypeRaritySkin::None);
                }
                // The popup is asked for even when TryOpenSkin returned false, so the player still
                // sees what the pack held. With no pool registered, the skin is given without a
                // popup.
                BattlePass::BattlePassElement reward;
                reward.Type = Economy::TypePrizeButtlePass::Skin;
                reward.Id = item.Id;
                reward.NeedShowCount = false;
                if (auto* pool = _container->TryResolve<BattlePassRewardPopup::Pool>()) pool->Spawn(reward);
                break;
            }
            case TypePackProduct::Ad: _adManager->SetAdOff(); break;
            default:
                Engine::Log::Error("Type {0} isn't support!!!", static_cast<int32_t>(item.TypePackProduct));
                break;
        }
    }
    // The id is recorded before FindActivePacks reads the bought list, and the event goes out
    // last, so listeners find the pack already gone from the active ones.
    _saveData->BoughtPackIds->push_back(pack->IdPack);
    FindActivePacks();
    _eventManager->Send<Event::PackUpdateEvent>();
    return true;
}

void ShopManager::TryRestorePacks() {
    if (!_saveData) return;
    for (const auto& pack : _productConfig->Packs) {
        const auto& bought = *_saveData->BoughtPackIds;
        // Both conditions matter: the store says the pack is owned, and the record says it was not
        // handed out yet. Running the restore again therefore gives nothing twice.
        if (_inAppManager->IsBough(pack.StoreKeyId) &&
            std::find(bought.begin(), bought.end(), pack.IdPack) == bought.end())
            ConfirmPack(pack.IdPack, false);
        _saveManager->ForceSave();
    }
}

// ---- store deliveries ----

void ShopManager::RegisterDeliveries() {
    for (const auto& pack : _productConfig->Packs) {
        if (pack.StoreKeyId.empty()) continue;
        const std::string idPack = pack.IdPack;
        // The handler keeps a copy of the pack's id and looks in the bought list at delivery time.
        // A repeated delivery, or one for a pack a restore has already handed out, ends without
        // giving anything.
        _inAppManager->RegisterDelivery(pack.StoreKeyId, [this, idPack](const IAP::StoreProduct&) {
            const auto& bought = *_saveData->BoughtPackIds;
            if (std::find(bought.begin(), bought.end(), idPack) != bought.end()) return;
            ConfirmPack(idPack, false);
            _saveManager->ForceSave();
        });
    }
    // Money products have no bought list, so each delivery adds its amount again. The product is
    // captured by copy, and the flag picks hard or soft money.
    for (const auto& p : _productConfig->HardMoneyRealProducts)
        _inAppManager->RegisterDelivery(p.StoreKeyId, [this, p](const IAP::StoreProduct&) { DeliverMoney(p, true); });
    for (const auto& p : _productConfig->SoftMoneyRealProducts)
        _inAppManager->RegisterDelivery(p.StoreKeyId, [this, p](const IAP::StoreProduct&) { DeliverMoney(p, false); });
}

void ShopManager::DeliverMoney(const MoneyProduct& product, bool hard) {
    // Base and bonus are added as one sum: 100 with a bonus of 20 adds 120 to the balance.
    const int32_t amount = product.BaseCount + product.BonusCount;
    if (hard) _economyManager->AddHardMoney(amount);
    else _economyManager->AddSoftMoney(amount);
    _saveManager->ForceSave();
}

}  // namespace Kerfuzz::Shop
