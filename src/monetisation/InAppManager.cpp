/*
 * Connects the game's product list to the sandbox store and turns the store's answers into grants,
 * callbacks and bus events. Inject comes first, because the event bus is used without a null
 * check; Initialize then passes the products to the store with this object as listener. A purchase
 * parks its callbacks in _inFlight through BuyProductID and comes back through ProcessPurchase or
 * OnPurchaseFailed, which empty that slot. Prices and ownership are read from the store's own
 * records, while preferences hold purchase marks, delivery marks and the restore flag.
 */
#include "monetisation/InAppManager.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/DeploymentSettings.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/io/JsonFields.h"
#include "engine/io/PreferencesStore.h"

namespace IAP {
namespace {

using Engine::Platform::PurchaseProcessingResult;

// Replaces each line feed by a space and keeps the length, so "5\nUSD" becomes "5 USD" and fits a
// one-line label.
std::string NoLineFeeds(std::string text) {
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

// Marks a transaction whose grant is saved, until the store has completed it: a kill in between must
// not hand the product out again when the store re-delivers it.
std::string DeliveredKey(const std::string& transaction) { return "inapp_delivered_" + transaction; }

}  // namespace

// The store object exists from construction, so Store() can be used, for instance to install a
// dialog, before Initialize runs.
InAppManager::InAppManager() : _store(std::make_unique<Engine::Platform::SandboxStore>()) {}
InAppManager::~InAppManager() = default;

void InAppManager::Inject(Engine::Container& container) {
    _event_manager = &container.Resolve<EventManager>();
    // Without product settings (a reduced composition) the store simply sells nothing.
    _settings = container.TryResolve<Settings>();
}

void InAppManager::Initialize() {
    if (!_started) InitializePurchasing();
}

std::string InAppManager::StoreDatabasePath(const std::string& dataDir) {
    // For "/home/game/data/" the trailing slash is dropped first, giving "/home/game/data"; the
    // parent "/home/game" then takes "data-store", and the result is
    // "/home/game/data-store/store.db".
    std::filesystem::path dir(dataDir.empty() ? std::string(".") : dataDir);
    if (!dir.has_filename()) dir = dir.parent_path();  // a trailing slash
    return (dir.parent_path() / (dir.filename().string() + "-store") / "store.db").string();
}

void InAppManager::InitializePurchasing() {
    if (IsInitialized() || _started) return;
    // Set before the store is called, so a repeated call returns at the guard above even while the
    // store is still starting. Nothing resets it: a failed start is not tried again in this run.
    _started = true;
    std::vector<Engine::Platform::ProductDefinition> products;
    static const Settings kNone;
    // Without settings the loop walks the empty list, so the store still starts and reports back,
    // just with no products. Both sides of the conditional are existing objects, so the list is
    // not copied.
    for (const auto& p : (_settings ? *_settings : kNone).inapps) {
        if (p.GooglePlayId.empty())
            Engine::Log::Error("product {0} GooglePlay id is null or empty", p.Id);
        products.push_back({p.Id, p.GooglePlayId, p.ProductType});
    }
    Engine::Platform::SandboxStore::Options options;
    options.catalogPath = Engine::Paths::AssetsDir() + "/store/Catalogue.json";
    options.databasePath = StoreDatabasePath(Engine::Paths::DataDir());
    options.failInitialization = Kerfuzz::DeploymentSettings::Get("SandboxStoreInit") == "fail";
    // A value that cannot be parsed leaves no half-filled outcomes behind; the list is emptied as
    // a whole.
    if (!Engine::Platform::ParseOutcomes(Kerfuzz::DeploymentSettings::Get("SandboxStore"), options.outcomes))
        options.outcomes.clear();
    _store->Initialize(*this, std::move(products), std::move(options));
}

bool InAppManager::IsInitialized() const { return _initialized && _store->IsInitialized(); }

void InAppManager::OnInitialized() {
    Engine::Log::Info("OnInitialized: Completed!");
    // Set before the event goes out, because IsInitialized needs this flag and handlers may ask
    // for prices or ownership straight away.
    _initialized = true;
    _event_manager->Send(OnStoreEndInit{true});
}

void InAppManager::OnInitializeFailed(Engine::Platform::InitializationFailureReason error) {
    Engine::Log::Info("OnInitializeFailed InitializationFailureReason:{0}", ToString(error));
    _event_manager->Send(OnStoreEndInit{false});
}

// ProcessPurchase looks the grant up when a payment arrives and completes the transaction even if
// no entry exists. Register before the store starts, or a payment re-delivered at start-up passes
// its owner by.
void InAppManager::RegisterDelivery(const std::string& productId, SuccessCallback grant) {
    _deliveries[productId] = std::move(grant);
}

// Gives the store's own record, or null while the store is not ready. It tests the store alone,
// not _initialized, so the public methods check IsInitialized themselves first.
const StoreProduct* InAppManager::Product(const std::string& productId) const {
    return _store->IsInitialized() ? _store->WithID(productId) : nullptr;
}

void InAppManager::BuyProductID(const std::string& productId) {
    auto it = _installed.find(productId);
    // The callbacks are taken by value, so the overload works on copies while it overwrites the
    // map entry they came from.
    if (it != _installed.end()) BuyProductID(productId, it->second.onSuccess, it->second.onFail);
    else BuyProductID(productId, {}, {});
}

void InAppManager::BuyProductID(const std::string& productId, SuccessCallback onBuySuccess, FailCallback onBuyFail) {
    // Remembered before any check, so a refused attempt also replaces the callbacks that a later
    // one-argument call will use.
    _installed[productId] = Purchase{productId, onBuySuccess, onBuyFail};
    if (!IsInitialized()) {
        Engine::Log::Info("BuyProductID FAIL. Not initialized.");
        if (onBuyFail) onBuyFail(productId, PurchaseFailureReason::PurchasingUnavailable);
        return;
    }
    const StoreProduct* product = Product(productId);
    if (!product || !product->availableToPurchase) {
        Engine::Log::Info(
            "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
        if (onBuyFail) onBuyFail(productId, PurchaseFailureReason::ProductUnavailable);
        return;
    }
    // Checked last: an unknown product is answered with ProductUnavailable even while another
    // purchase is waiting. A refusal leaves the waiting purchase's slot untouched.
    if (_inFlight) {
        // One purchase at a time: its answer must reach its own callbacks.
        Engine::Log::Warning("BuyProductID: FAIL. Purchase of '{0}' is still waiting for the store", _inFlight->productId);
        if (onBuyFail) onBuyFail(productId, PurchaseFailureReason::ExistingPurchasePending);
        return;
    }
    Engine::Log::Info("Purchasing product asychronously: '{0}'", product->definition.id);
    // The slot is filled before the store is called, so an answer arriving during that call finds
    // its callbacks. It holds definition.id, the value ProcessPurchase and OnPurchaseFailed
    // compare with.
    _inFlight = Purchase{product->definition.id, std::move(onBuySuccess), std::move(onBuyFail)};
    _store->InitiatePurchase(product->definition.id);
}

PurchaseProcessingResult InAppManager::ProcessPurchase(const StoreProduct& product) {
    const std::string& id = product.definition.id;
    Engine::Log::Info("ProcessPurchase: PASS. Product: '{0}'", id);
    std::optional<Purchase> own;
    // Emptied before any callback runs, so onSuccess may start the next purchase. A re-delivered
    // payment for a different product leaves `own` empty and the running purchase waiting.
    if (_inFlight && _inFlight->productId == id) own = std::exchange(_inFlight, std::nullopt);

    auto& prefs = Engine::PreferencesStore::Instance();
    const std::string delivered = DeliveredKey(product.transactionID);
    bool granted = false;
    // A mark still present means an earlier run saved the grant but did not get as far as removing
    // the mark; the grant is skipped and the transaction is just completed below.
    if (!prefs.HasKey(delivered)) {
        // The grant, its save and the delivered mark reach the disk together, or not at all.
        Engine::PreferencesStore::Batch batch(prefs);
        if (product.definition.type == ProductType::Subscription)
            prefs.SetString("inapp_" + id, Engine::DateTime::Now().Format(dateTimeFormat));
        else
            prefs.SetInt("inapp_" + id, 1);
        if (auto it = _deliveries.find(id); it != _deliveries.end() && it->second) it->second(product);
        prefs.SetInt(delivered, 1);
        granted = batch.Commit();
    } else {
        Engine::Log::Info("ProcessPurchase: transaction {0} of '{1}' was already delivered", product.transactionID, id);
    }
    // Callback and event follow the commit, so listeners react to a grant that is already saved. A
    // transaction that was delivered before is not announced again.
    if (granted) {
        if (own && own->onSuccess) own->onSuccess(product);
        _event_manager->Send(OnBuySuccess{&product});
    }
    // `granted` is false both for a failed commit and for an earlier delivery; the mark tells them
    // apart, and an earlier delivery goes on to be confirmed.
    if (!granted && !prefs.HasKey(delivered)) {
        // Nothing was saved: leave the payment open so the store delivers it again at the next start.
        Engine::Log::Error("ProcessPurchase: the grant of '{0}' could not be saved; it is delivered again later", id);
        return PurchaseProcessingResult::Pending;
    }
    // Confirm first, then drop the mark. In the reverse order a kill between the two would leave
    // an open payment without a mark, and the next start would grant it twice.
    _store->ConfirmPendingPurchase(product);
    prefs.DeleteKey(delivered);
    return PurchaseProcessingResult::Pending;  // already confirmed above
}

void InAppManager::OnPurchaseFailed(const StoreProduct* product, PurchaseFailureReason failureReason) {
    const std::string storeId = product ? product->definition.storeSpecificId : std::string();
    Engine::Log::Info("OnPurchaseFailed: FAIL. Product: '{0}', PurchaseFailureReason: {1}", storeId,
                      ToString(failureReason));
    if (!_inFlight) return;
    // A failure without a product is taken as the answer to whatever is in flight; one that names
    // another product is logged and goes no further.
    if (product && product->definition.id != _inFlight->productId) return;
    // Moved out and cleared before onFail runs, so the callback can start a new purchase without
    // being refused as ExistingPurchasePending.
    Purchase own = std::move(*_inFlight);
    _inFlight.reset();
    if (own.onFail) own.onFail(own.productId, failureReason);
}

// Asks the store's records, not the "inapp_" preference written by ProcessPurchase. False can also
// mean the store is not ready, so an owner that asks early has to ask again after OnStoreEndInit.
bool InAppManager::IsBough(const std::string& productId) const {
    if (!IsInitialized()) return false;
    const StoreProduct* p = Product(productId);
    if (!p) return false;
    if (p->definition.type != ProductType::Subscription) return p->hasReceipt;
    return _store->IsSubscribed(productId);
}

std::string InAppManager::GetPrice(const std::string& productId) const {
    if (!IsInitialized()) {
        Engine::Log::Error("Error get price: inapp manager not inited");
        return "Waiting";
    }
    const StoreProduct* p = Product(productId);
    if (!p) {
        Engine::Log::Error("Error get price: product {0} not found", productId);
        return "Not found";
    }
    return NoLineFeeds(p->metadata.localizedPriceString);
}

float InAppManager::GetPriceWichoutCurrency(const std::string& productId) const {
    if (!IsInitialized()) {
        Engine::Log::Error("Error get price: inapp manager not inited");
        return -1.0f;
    }
    const StoreProduct* p = Product(productId);
    if (!p) {
        Engine::Log::Error("Error get price: product {0} not found", productId);
        return -1.0f;
    }
    // A float keeps about seven significant digits: 1234567.89 becomes 1234567.875. The -1
    // returned above stays distinct from a price of 0.
    return static_cast<float>(p->metadata.localizedPrice);
}

std::string InAppManager::GetCurrency(const std::string& productId) const {
    if (!IsInitialized()) {
        Engine::Log::Error("Error get currency: inapp manager not inited");
        return "Not found";
    }
    const StoreProduct* p = Product(productId);
    if (!p) {
        Engine::Log::Error("Error get currency: product {0} not found", productId);
        return "Not found";
    }
    return NoLineFeeds(p->metadata.isoCurrencyCode);
}

void InAppManager::RestorePurchases(std::function<void(bool)> restored) {
    if (!IsInitialized()) {
        // The callers' flows go on (a pack purchase after its restore, for one); they see the failure.
        Engine::Log::Info("RestorePurchases FAIL. Not initialized.");
        if (restored) restored(false);
        return;
    }
    auto& prefs = Engine::PreferencesStore::Instance();
    // Once a restore has succeeded, later calls do not contact the store. The event is still sent,
    // so owners re-check as they would after a real restore.
    if (prefs.GetInt(RESTORE_KEY, 0) == 1) {
        _event_manager->Send<OnRestorePurchases>();
        if (restored) restored(true);
        return;
    }
    Engine::Log::Info("RestorePurchases started ...");
    // The event precedes the callback: owners update themselves first, and NoAdsOfferPopup::Buy
    // relies on that when its callback asks whether ads are still on. The flag is written on
    // success alone, so a failed restore reaches the store again next time.
    _store->RestoreTransactions([this, restored](bool result) {
        _event_manager->Send<OnRestorePurchases>();
        Engine::Log::Info("RestorePurchases continuing: {0}. If no further messages, no purchases available to restore.",
                          result ? "True" : "False");
        if (restored) restored(result);
        if (result) Engine::PreferencesStore::Instance().SetInt(RESTORE_KEY, 1);
    });
}

void from_json(const nlohmann::json& j, InAppProduct& p) {
    Engine::JsonReadField(j, "Id", p.Id);
    Engine::JsonReadField(j, "ProductType", p.ProductType);
    Engine::JsonReadField(j, "GooglePlayId", p.GooglePlayId);
    Engine::JsonReadField(j, "AppStoreId", p.AppStoreId);
}

void from_json(const nlohmann::json& j, InAppManager::Settings& s) { Engine::JsonReadField(j, "inapps", s.inapps); }

}  // namespace IAP
