#pragma once
// Real-money purchases through the platform's store (the sandbox store on desktop). The game's only
// contact with the store: registers the products at start-up, starts purchases, answers ownership and
// prices, restores earlier purchases.
//
// How to sell something (owners of a product, e.g. the shop, the no-ads offer, the VIP service):
//   - At start-up, RegisterDelivery(storeProductId, grant): `grant` hands out the product. It runs once
//     per paid transaction, also for one that was cut off and is re-delivered at the next start with
//     nobody waiting, and the game's save it makes is committed before the store hears the purchase is
//     complete (so a kill never loses nor doubles a grant). Owners of non-consumables may instead ask
//     IsBough() at start and on OnRestorePurchases.
//   - To buy: BuyProductID(id, onSuccess, onFail). The callbacks belong to this purchase only: they run
//     for this product's outcome (after its grant), never for another purchase. While one purchase is
//     in flight, another is refused at once with ExistingPurchasePending.
//   - Every success is also sent as OnBuySuccess on the bus.
//   - RestorePurchases(cb) always calls cb (false when the store is not ready), then owners re-check.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"
#include "engine/platform/SandboxStore.h"

class EventManager;

namespace IAP {

using Engine::Platform::ProductType;
using Engine::Platform::PurchaseFailureReason;
using Engine::Platform::StoreProduct;

/// One product the game sells.
struct InAppProduct {
    /// The game's product id (callers pass this).
    std::string Id;
    Engine::Platform::ProductType ProductType = Engine::Platform::ProductType::Consumable;
    /// The product's id in the Android store (the sandbox store reads these).
    std::string GooglePlayId;
    /// The product's id in the Apple store; may be empty.
    std::string AppStoreId;
};

class InAppManager : public Engine::IInitializable, public Engine::Platform::IStoreListener {
public:
    struct Settings {
        std::vector<InAppProduct> inapps;
    };
    using SuccessCallback = std::function<void(const StoreProduct&)>;
    using FailCallback = std::function<void(const std::string& productId, PurchaseFailureReason reason)>;

    static constexpr const char* dateTimeFormat = "yyyy-MM-dd";
    static constexpr const char* RESTORE_KEY = "RestorePurchased";
    static constexpr const char* NO_ADS_ID = "noads";

    InAppManager();
    ~InAppManager() override;

    void Inject(Engine::Container& container);
    /// Starts the store's initialisation unless already started.
    void Initialize() override;
    void InitializePurchasing();
    bool IsInitialized() const;

    /// Registers who hands out `productId` when it is paid (see above). A second registration replaces it.
    void RegisterDelivery(const std::string& productId, SuccessCallback grant);

    /// Buys with the callbacks installed by the last three-argument call for this product (none: no answer).
    void BuyProductID(const std::string& productId);
    void BuyProductID(const std::string& productId, SuccessCallback onBuySuccess, FailCallback onBuyFail);
    /// A purchase was started and has no answer yet.
    bool IsPurchasing() const { return _inFlight.has_value(); }

    /// Localized price text ("Waiting" before initialisation, "Not found" for an unknown id).
    std::string GetPrice(const std::string& productId) const;
    /// The price as a number (-1 before initialisation or for an unknown id).
    float GetPriceWichoutCurrency(const std::string& productId) const;
    /// ISO currency code ("Not found" when unknown or not initialised).
    std::string GetCurrency(const std::string& productId) const;
    /// Owned: a receipt for a non-subscription, a running period for a subscription.
    bool IsBough(const std::string& productId) const;
    /// Asks the store for earlier purchases; `restored` is always called, with false on failure.
    void RestorePurchases(std::function<void(bool)> restored = {});

    /// The store (the windowed game installs its confirmation dialog on it).
    Engine::Platform::SandboxStore& Store() { return *_store; }
    /// Where the store keeps its account: beside the data folder, not inside it.
    static std::string StoreDatabasePath(const std::string& dataDir);

    // The store's listener.
    void OnInitialized() override;
    void OnInitializeFailed(Engine::Platform::InitializationFailureReason error) override;
    Engine::Platform::PurchaseProcessingResult ProcessPurchase(const StoreProduct& product) override;
    void OnPurchaseFailed(const StoreProduct* product, PurchaseFailureReason failureReason) override;

private:
    struct Purchase {
        std::string productId;
        SuccessCallback onSuccess;
        FailCallback onFail;
    };
    const StoreProduct* Product(const std::string& productId) const;

    EventManager* _event_manager = nullptr;
    const Settings* _settings = nullptr;
    std::unique_ptr<Engine::Platform::SandboxStore> _store;
    bool _started = false;
    bool _initialized = false;
    std::map<std::string, SuccessCallback> _deliveries;
    std::map<std::string, Purchase> _installed;  // callbacks of the last three-argument call, per product
    std::optional<Purchase> _inFlight;
};

void from_json(const nlohmann::json& j, InAppProduct& p);
void from_json(const nlohmann::json& j, InAppManager::Settings& s);

}  // namespace IAP
