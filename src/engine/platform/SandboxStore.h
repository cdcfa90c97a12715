#pragma once
// Stand-in for a phone's app store: the game's side of it behaves like the real billing service.
// - Initialisation answers after a latency, and can fail (a setting).
// - Products and prices come from a catalogue file (kind, decimal price, currency, price text).
// - A purchase asks for an outcome: windowed, the player answers a confirmation dialog that the game
//   installs (SetConfirmDialog); headless and in tests, the next scripted outcome (ok, cancel, decline,
//   unavailable, pending; default ok).
// - Payments are written to the store's own database (an account, beside the game's data) before they
//   are delivered a frame later; one that was paid but never completed by the game (a kill, a crash)
//   is delivered again at the next initialisation, and so is a pending payment, approved meanwhile.
//   Non-consumables and running subscriptions stay owned across reinstalls of the game.
// Every answer arrives on the main thread from routines the store owns.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace Engine::Platform {

enum class ProductType : int32_t { Consumable = 0, NonConsumable = 1, Subscription = 2 };

enum class PurchaseFailureReason : int32_t {
    PurchasingUnavailable = 0,
    ExistingPurchasePending = 1,
    ProductUnavailable = 2,
    SignatureInvalid = 3,
    UserCancelled = 4,
    PaymentDeclined = 5,
    DuplicateTransaction = 6,
    Unknown = 7,
};
const char* ToString(PurchaseFailureReason reason);

enum class InitializationFailureReason : int32_t { PurchasingUnavailable = 0, NoProductsAvailable = 1, AppNotKnown = 2 };
const char* ToString(InitializationFailureReason reason);

/// What the game's listener answers to a delivered purchase.
enum class PurchaseProcessingResult : int32_t { Complete = 0, Pending = 1 };

/// A scripted answer to a purchase.
enum class PurchaseOutcome : int32_t { Ok, Cancel, Decline, Unavailable, Pending };
/// Parses "ok,cancel,..." (case-insensitive, spaces ignored); false with nothing changed on an unknown word.
bool ParseOutcomes(const std::string& text, std::deque<PurchaseOutcome>& out);

struct ProductDefinition {
    /// The game's id.
    std::string id;
    /// The id in this store.
    std::string storeSpecificId;
    ProductType type = ProductType::Consumable;
};

struct ProductMetadata {
    std::string localizedTitle;
    /// e.g. "$4.99"
    std::string localizedPriceString;
    /// The decimal price as written in the catalogue, e.g. "4.99", and its value.
    std::string localizedPriceText;
    double localizedPrice = 0;
    /// ISO 4217, e.g. "USD".
    std::string isoCurrencyCode;
};

class StoreProduct {
public:
    ProductDefinition definition;
    ProductMetadata metadata;
    bool availableToPurchase = false;
    /// Owned non-consumable, running subscription, or a consumable paid and not yet completed.
    bool hasReceipt = false;
    /// The transaction being delivered (empty outside a delivery).
    std::string transactionID;
    /// Subscription: seconds since 1970 (UTC) when the current period ends; 0 otherwise.
    int64_t subscriptionExpires = 0;
};

class IStoreListener {
public:
    virtual ~IStoreListener() = default;
    virtual void OnInitialized() = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    /// A paid purchase to deliver; Complete ends it in the store, Pending keeps it until
    /// ConfirmPendingPurchase (and delivers it again at the next start if that never comes).
    virtual PurchaseProcessingResult ProcessPurchase(const StoreProduct& product) = 0;
    /// `product` is null when the id is not in the catalogue.
    virtual void OnPurchaseFailed(const StoreProduct* product, PurchaseFailureReason reason) = 0;
};

class SandboxStore {
public:
    struct Options {
        /// The catalogue: a JSON list of {StoreId, Kind (0..2), Price ("4.99"), Currency, PriceText, Title, PeriodDays}.
        std::string catalogPath;
        /// The store's own database (its folder is created).
        std::string databasePath;
        /// Seconds of unscaled time before initialisation and restores answer.
        float latencySeconds = 0.25f;
        bool failInitialization = false;
        /// Scripted answers, taken one per purchase while no confirmation dialog is installed.
        std::deque<PurchaseOutcome> outcomes;
    };
    /// Windowed purchases: show `product` and call `answer(true)` to pay or `answer(false)` to cancel.
    using ConfirmDialog = std::function<void(const StoreProduct& product, std::function<void(bool)> answer)>;

    SandboxStore();
    ~SandboxStore();
    SandboxStore(const SandboxStore&) = delete;
    SandboxStore& operator=(const SandboxStore&) = delete;

    /// Opens the database and answers `listener` after the latency. The listener must outlive the store.
    void Initialize(IStoreListener& listener, std::vector<ProductDefinition> products, Options options);
    bool IsInitialized() const { return initialized_; }

    const std::vector<StoreProduct>& All() const { return products_; }
    /// By the game's id or the store id; null when unknown.
    const StoreProduct* WithID(const std::string& id) const;

    /// Starts a purchase; the answer comes as ProcessPurchase or OnPurchaseFailed.
    void InitiatePurchase(const std::string& id);
    /// Ends a delivered purchase that the listener kept pending.
    void ConfirmPendingPurchase(const StoreProduct& product);
    /// Asks the account for its purchases; answers `done(true)` after the latency (false when not initialised).
    void RestoreTransactions(std::function<void(bool)> done);
    /// Whether a subscription's period is running now.
    bool IsSubscribed(const std::string& id) const;

    void SetConfirmDialog(ConfirmDialog dialog) { dialog_ = std::move(dialog); }
    /// Transactions paid (or pending approval) and not completed: ids, oldest first.
    std::vector<std::string> OpenTransactions() const;

private:
    enum class State { Paid, Completed, Deferred };
    StoreProduct* Find(const std::string& id);
    bool LoadCatalog(const std::string& path);
    bool OpenDatabase(const std::string& path);
    void Finish(bool ok);
    void Answer(const std::string& storeId, PurchaseOutcome outcome);
    std::string Record(const StoreProduct& product, State state);
    void SetState(const std::string& transaction, State state);
    void Deliver(const std::string& transaction, const std::string& storeId);
    void RefreshReceipts();
    bool Exec(const char* sql);

    struct CatalogEntry;
    std::vector<CatalogEntry> catalog_;
    std::vector<StoreProduct> products_;
    std::vector<ProductDefinition> definitions_;
    IStoreListener* listener_ = nullptr;
    Options options_;
    ConfirmDialog dialog_;
    sqlite3* db_ = nullptr;
    bool initialized_ = false;
    bool purchasing_ = false;
    // Routines hold this and stop when the store is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Engine::Platform
