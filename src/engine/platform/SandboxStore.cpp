/*
 * Plays an app store against a local SQLite table of transactions. Initialize reads the catalogue
 * and opens the database at once, and Finish reports the result later, fills products_ and
 * delivers payments that are still open. A purchase runs from InitiatePurchase to Answer, which
 * has Record write a row before Deliver hands it to the listener; the row turns from paid to
 * completed once the listener accepts it. Receipts in products_ are recomputed from that table by
 * RefreshReceipts, so the database, not memory, decides what is owned.
 */
#include "engine/platform/SandboxStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/Json.h"
#include "engine/routines/Routine.h"
#include "engine/routines/Routines.h"

namespace Engine::Platform {

// kind has to equal the type the game registered before Finish offers the product for sale. price
// is parsed from priceText, and a periodDays of 0 or less makes Record fall back to 7 days.
struct SandboxStore::CatalogEntry {
    std::string storeId;
    ProductType kind = ProductType::Consumable;
    std::string priceText;
    double price = 0;
    std::string currency;
    std::string localizedPrice;
    std::string title;
    int periodDays = 0;
};

namespace {

// Runs `fn` after `seconds` of unscaled time unless the store is gone by then.
Routine Later(float seconds, std::weak_ptr<bool> alive, std::function<void()> fn) {
    // A delay of zero still waits for the next frame, so fn doesn't run inside the call that
    // scheduled it and a listener isn't re-entered from its own request.
    if (seconds > 0) co_await WaitForSecondsRealtime{seconds};
    else co_await NextFrame();
    // The callbacks capture a raw store pointer. alive_ is owned by the store, so a failed lock
    // means the store is destroyed and fn must not run.
    if (alive.lock()) fn();
}

// Wall-clock seconds since 1970, because expiry times are stored in the database and compared
// again in later runs, which a clock that restarts with the machine couldn't do.
int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Takes an int because the State enum is private to the store. The order of the names must follow
// State, and the words themselves are stored in the database and matched by the SQL queries below,
// so renaming one would orphan existing rows.
const char* StateName(int state) {
    static constexpr const char* kNames[] = {"paid", "completed", "deferred"};
    return kNames[state];
}

}  // namespace

const char* ToString(PurchaseFailureReason reason) {
    switch (reason) {
        case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
        case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
        case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
        case PurchaseFailureReason::SignatureInvalid: return "SignatureInvalid";
        case PurchaseFailureReason::UserCancelled: return "UserCancelled";
        case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
        case PurchaseFailureReason::DuplicateTransaction: return "DuplicateTransaction";
        // Leaves the switch for the shared return, which also answers a value outside the enum.
        case PurchaseFailureReason::Unknown: break;
    }
    return "Unknown";
}

const char* ToString(InitializationFailureReason reason) {
    switch (reason) {
        case InitializationFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
        case InitializationFailureReason::NoProductsAvailable: return "NoProductsAvailable";
        case InitializationFailureReason::AppNotKnown: return "AppNotKnown";
    }
    return "Unknown";
}

// Collects into a local queue and moves it to `out` only after the last word has parsed, which is
// what leaves `out` untouched on an error. "OK, Cancel" gives Ok then Cancel; empty entries are
// skipped, so "ok,,cancel" gives the same two.
bool ParseOutcomes(const std::string& text, std::deque<PurchaseOutcome>& out) {
    std::deque<PurchaseOutcome> parsed;
    std::string word;
    auto flush = [&]() -> bool {
        if (word.empty()) return true;
        static const std::pair<const char*, PurchaseOutcome> kWords[] = {
            {"ok", PurchaseOutcome::Ok},           {"cancel", PurchaseOutcome::Cancel},
            {"decline", PurchaseOutcome::Decline}, {"unavailable", PurchaseOutcome::Unavailable},
            {"pending", PurchaseOutcome::Pending}};
        for (const auto& [name, outcome] : kWords)
            if (word == name) {
                parsed.push_back(outcome);
                word.clear();
                return true;
            }
        Log::Error("Sandbox store: unknown purchase outcome '{0}' (ok, cancel, decline, unavailable, pending)", word);
        return false;
    };
    for (char c : text) {
        if (c == ',') {
            if (!flush()) return false;
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            // Whitespace is dropped wherever it stands, even within a word. The casts to unsigned
            // char are needed because the ctype functions are undefined for negative char values.
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    // The last word has no comma after it, so it is flushed here.
    if (!flush()) return false;
    out = std::move(parsed);
    return true;
}

SandboxStore::SandboxStore() = default;

SandboxStore::~SandboxStore() {
    *alive_ = false;
    if (db_) sqlite3_close(db_);
}

// Fails only when the file can't be read or isn't a list. A bad product is logged and skipped, so
// one faulty entry doesn't keep the rest from being sold.
bool SandboxStore::LoadCatalog(const std::string& path) {
    nlohmann::json j;
    if (!ReadJsonFile(path, j)) return false;
    if (!j.is_array()) {
        Log::Error("{0}: the store catalogue must be a list of products", path);
        return false;
    }
    for (const auto& item : j) {
        CatalogEntry e;
        int kind = 0;
        ReadField(item, "StoreId", e.storeId, path);
        ReadField(item, "Kind", kind, path);
        ReadField(item, "Price", e.priceText, path);
        ReadField(item, "Currency", e.currency, path);
        ReadField(item, "PriceText", e.localizedPrice, path);
        ReadField(item, "Title", e.title, path);
        ReadField(item, "PeriodDays", e.periodDays, path);
        // The range is checked while kind is still an int, so the cast to ProductType below yields
        // a named value.
        if (e.storeId.empty() || kind < 0 || kind > 2) {
            Log::Error("{0}: a product without a store id or with an unknown kind is left out", path);
            continue;
        }
        char* end = nullptr;
        e.price = std::strtod(e.priceText.c_str(), &end);
        // strtod stops at the first character it can't use, so "4.99 USD" leaves end at the space
        // and is refused. Empty text needs its own test, since there end already points at the
        // terminator.
        if (e.priceText.empty() || !end || *end != '\0' || e.price < 0) {
            Log::Error("{0}: product {1} has no valid decimal price '{2}'; it is left out", path, e.storeId, e.priceText);
            continue;
        }
        e.kind = static_cast<ProductType>(kind);
        catalog_.push_back(std::move(e));
    }
    return true;
}

// For statements without parameters or results. SQLite allocates the error message, so it is
// released here after logging.
bool SandboxStore::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    Log::Error("Sandbox store database: {0}", message ? message : "unknown error");
    sqlite3_free(message);
    return false;
}

bool SandboxStore::OpenDatabase(const std::string& path) {
    std::error_code ec;
    const auto folder = std::filesystem::path(path).parent_path();
    // A failure to create the folder isn't reported here; it shows up as a failure to open the
    // database.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        Log::Error("Sandbox store: can't open its database {0}: {1}", path, db_ ? sqlite3_errmsg(db_) : "out of memory");
        // SQLite usually hands back a handle even when opening fails, and it has to be closed.
        // Resetting db_ keeps the destructor from closing it again.
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    // Waits up to 2000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(db_, 2000);
    // Every payment reaches the disk before the game hears of it.
    return Exec("PRAGMA synchronous=FULL;") &&
           Exec("CREATE TABLE IF NOT EXISTS transactions (id INTEGER PRIMARY KEY AUTOINCREMENT, product TEXT NOT NULL,"
                " state TEXT NOT NULL, purchased INTEGER NOT NULL, expires INTEGER NOT NULL DEFAULT 0);");
}

// Loads and opens synchronously; only the answer is delayed. listener_ also marks that
// initialisation was started, so a second call changes nothing and gets no answer.
void SandboxStore::Initialize(IStoreListener& listener, std::vector<ProductDefinition> products, Options options) {
    if (listener_) {
        Log::Warning("Sandbox store: already initialising");
        return;
    }
    listener_ = &listener;
    definitions_ = std::move(products);
    options_ = std::move(options);
    // The steps short-circuit: a forced failure or an unreadable catalogue means the database
    // isn't opened, and db_ stays null.
    const bool ok = !options_.failInitialization && LoadCatalog(options_.catalogPath) && OpenDatabase(options_.databasePath);
    Routines::Start(this, Later(options_.latencySeconds, alive_, [this, ok] { Finish(ok); }), "SandboxStore");
}

void SandboxStore::Finish(bool ok) {
    if (!ok) {
        listener_->OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable);
        return;
    }
    for (const auto& def : definitions_) {
        StoreProduct p;
        p.definition = def;
        const auto it = std::find_if(catalog_.begin(), catalog_.end(),
                                     [&](const CatalogEntry& e) { return e.storeId == def.storeSpecificId; });
        // A registered product that the catalogue lacks, or has with another kind, still enters
        // products_ but can't be bought. The game can look it up and gets it back in the purchase
        // failure.
        if (it != catalog_.end() && it->kind == def.type) {
            p.availableToPurchase = true;
            p.metadata = {it->title, it->localizedPrice, it->priceText, it->price, it->currency};
        } else if (it != catalog_.end()) {
            Log::Error("Sandbox store: {0} is registered with another kind than the store has", def.id);
        }
        products_.push_back(std::move(p));
    }
    // Set, and the receipts read, before the listener is told, so OnInitialized can already check
    // ownership and start a purchase.
    initialized_ = true;
    RefreshReceipts();
    listener_->OnInitialized();

    // Payments the game never completed (cut off by a kill) and pending ones approved meanwhile.
    std::vector<std::pair<std::string, std::string>> open;
    // The rows are copied out and the statement finalised before any delivery, because Deliver
    // updates this same table and runs game code.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT id, product FROM transactions WHERE state IN ('paid','deferred') ORDER BY id", -1,
                           &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
            open.emplace_back(std::to_string(sqlite3_column_int64(st, 0)),
                              reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    }
    sqlite3_finalize(st);
    for (const auto& [tx, storeId] : open) {
        // A deferred payment counts as approved at this point. It is stored as paid first, so a
        // kill during delivery leaves it open for the next start.
        SetState(tx, State::Paid);
        Deliver(tx, storeId);
    }
}

// Matches either id and returns the first hit. The pointer goes into products_, so it holds only
// while no product is added; Finish is where they are added.
StoreProduct* SandboxStore::Find(const std::string& id) {
    for (auto& p : products_)
        if (p.definition.id == id || p.definition.storeSpecificId == id) return &p;
    return nullptr;
}

const StoreProduct* SandboxStore::WithID(const std::string& id) const {
    return const_cast<SandboxStore*>(this)->Find(id);
}

// Rebuilds each product's ownership from scratch, leaving out deferred rows so that a payment
// awaiting approval grants nothing. A product whose query can't be prepared ends up without a
// receipt.
void SandboxStore::RefreshReceipts() {
    const int64_t now = NowSeconds();
    for (auto& p : products_) {
        p.hasReceipt = false;
        p.subscriptionExpires = 0;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT state, expires FROM transactions WHERE product = ? AND state != 'deferred'",
                               -1, &st, nullptr) != SQLITE_OK)
            continue;
        sqlite3_bind_text(st, 1, p.definition.storeSpecificId.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const std::string state = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const int64_t expires = sqlite3_column_int64(st, 1);
            switch (p.definition.type) {
                // A completed consumable has been used up, so only a row still marked paid counts;
                // a non-consumable is owned through any row the query returns.
                case ProductType::Consumable: p.hasReceipt = p.hasReceipt || state == "paid"; break;
                case ProductType::NonConsumable: p.hasReceipt = true; break;
                case ProductType::Subscription:
                    // The latest period wins: with rows ending at 1000 and 2000 and the time at
                    // 1500, the expiry is 2000 and the receipt holds.
                    p.subscriptionExpires = std::max(p.subscriptionExpires, expires);
                    p.hasReceipt = p.hasReceipt || expires > now;
                    break;
            }
        }
        sqlite3_finalize(st);
    }
}

bool SandboxStore::IsSubscribed(const std::string& id) const {
    const StoreProduct* p = WithID(id);
    // Compares with the clock instead of reading hasReceipt, so a period that ran out since the
    // last refresh is noticed.
    return p && p->definition.type == ProductType::Subscription && p->subscriptionExpires > NowSeconds();
}

void SandboxStore::InitiatePurchase(const std::string& id) {
    StoreProduct* p = initialized_ ? Find(id) : nullptr;
    // Reports on a later frame and looks the product up again then; an unknown id reaches the
    // listener as null.
    auto fail = [this, id](PurchaseFailureReason reason) {
        Routines::Start(this, Later(0, alive_, [this, id, reason] { listener_->OnPurchaseFailed(Find(id), reason); }),
                        "SandboxStore");
    };
    if (!initialized_) return fail(PurchaseFailureReason::PurchasingUnavailable);
    if (!p || !p->availableToPurchase) return fail(PurchaseFailureReason::ProductUnavailable);
    if (purchasing_) return fail(PurchaseFailureReason::ExistingPurchasePending);
    // A subscription may have expired since the receipts were last computed, and it must then be
    // purchasable again.
    RefreshReceipts();
    if (p->hasReceipt) {
        // An owned product, a running subscription, or a consumable whose payment is still open.
        return fail(p->definition.type == ProductType::Consumable ? PurchaseFailureReason::ExistingPurchasePending
                                                                  : PurchaseFailureReason::DuplicateTransaction);
    }
    // Blocks further purchases until Answer runs. An installed dialog must therefore call its
    // answer exactly once: without it the store stays busy, and a second call would run Answer
    // again.
    purchasing_ = true;
    const std::string storeId = p->definition.storeSpecificId;
    if (dialog_) {
        // The dialog may keep its answer function longer than the store lives, so the function
        // checks alive_ before using the store.
        std::weak_ptr<bool> alive = alive_;
        dialog_(*p, [this, alive, storeId](bool pay) {
            if (alive.lock()) Answer(storeId, pay ? PurchaseOutcome::Ok : PurchaseOutcome::Cancel);
        });
        return;
    }
    PurchaseOutcome outcome = PurchaseOutcome::Ok;
    // Each purchase consumes one scripted outcome; once the queue is empty, purchases succeed.
    if (!options_.outcomes.empty()) {
        outcome = options_.outcomes.front();
        options_.outcomes.pop_front();
    }
    Routines::Start(this, Later(0, alive_, [this, storeId, outcome] { Answer(storeId, outcome); }), "SandboxStore");
}

void SandboxStore::Answer(const std::string& storeId, PurchaseOutcome outcome) {
    // Cleared before any listener call, so the game can start another purchase from within its
    // callback.
    purchasing_ = false;
    StoreProduct* p = Find(storeId);
    if (!p) return;
    switch (outcome) {
        case PurchaseOutcome::Ok: {
            const std::string tx = Record(*p, State::Paid);
            // An empty id means no row was written. Nothing is delivered then, since the payment
            // couldn't be found again after a restart.
            if (tx.empty()) {
                listener_->OnPurchaseFailed(p, PurchaseFailureReason::Unknown);
                return;
            }
            // Gives a consumable its receipt now, so a second purchase of it is refused while the
            // first waits for delivery.
            RefreshReceipts();
            // Delivered on a later frame, as a real store does: the payment is already on disk.
            Routines::Start(this, Later(0, alive_, [this, tx, storeId] { Deliver(tx, storeId); }), "SandboxStore");
            return;
        }
        case PurchaseOutcome::Pending:
            // Waits for approval; delivered at the next start.
            // Waits for approval and is delivered at a later start; the game hears it is pending now.
            Record(*p, State::Deferred);
            Log::Info("Sandbox store: the payment for {0} is pending", storeId);
            listener_->OnPurchaseFailed(p, PurchaseFailureReason::ExistingPurchasePending);
            return;
        case PurchaseOutcome::Cancel: listener_->OnPurchaseFailed(p, PurchaseFailureReason::UserCancelled); return;
        case PurchaseOutcome::Decline: listener_->OnPurchaseFailed(p, PurchaseFailureReason::PaymentDeclined); return;
        case PurchaseOutcome::Unavailable:
            listener_->OnPurchaseFailed(p, PurchaseFailureReason::ProductUnavailable);
            return;
    }
}

// Writes one row and returns its id as text, or an empty string on failure.
std::string SandboxStore::Record(const StoreProduct& product, State state) {
    if (!db_) return {};
    int64_t expires = 0;
    if (product.definition.type == ProductType::Subscription) {
        const auto it = std::find_if(catalog_.begin(), catalog_.end(),
                                     [&](const CatalogEntry& e) { return e.storeId == product.definition.storeSpecificId; });
        // A missing or non-positive period becomes 7 days, or 604800 seconds; 30 days add 2592000.
        const int days = it != catalog_.end() && it->periodDays > 0 ? it->periodDays : 7;
        expires = NowSeconds() + int64_t{days} * 86400;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "INSERT INTO transactions (product, state, purchased, expires) VALUES (?, ?, ?, ?)", -1,
                           &st, nullptr) != SQLITE_OK)
        return {};
    sqlite3_bind_text(st, 1, product.definition.storeSpecificId.c_str(), -1, SQLITE_TRANSIENT);
    // The state name is a string literal that outlives the statement, so SQLite needn't copy it;
    // the product id above is copied.
    sqlite3_bind_text(st, 2, StateName(static_cast<int>(state)), -1, SQLITE_STATIC);
    sqlite3_bind_int64(st, 3, NowSeconds());
    sqlite3_bind_int64(st, 4, expires);
    const bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    if (!ok) {
        Log::Error("Sandbox store: the payment for {0} could not be recorded: {1}", product.definition.storeSpecificId,
                   sqlite3_errmsg(db_));
        return {};
    }
    // id is the table's integer primary key and thus its rowid, so this is the id of the row just
    // inserted.
    return std::to_string(sqlite3_last_insert_rowid(db_));
}

// The transaction must be a decimal id from Record or a query, as stoll throws on other text. An
// id without a row updates nothing and isn't reported.
void SandboxStore::SetState(const std::string& transaction, State state) {
    if (!db_) return;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "UPDATE transactions SET state = ? WHERE id = ?", -1, &st, nullptr) != SQLITE_OK) return;
    sqlite3_bind_text(st, 1, StateName(static_cast<int>(state)), -1, SQLITE_STATIC);
    sqlite3_bind_int64(st, 2, std::stoll(transaction));
    if (sqlite3_step(st) != SQLITE_DONE) Log::Error("Sandbox store: transaction {0}: {1}", transaction, sqlite3_errmsg(db_));
    sqlite3_finalize(st);
}

void SandboxStore::Deliver(const std::string& transaction, const std::string& storeId) {
    StoreProduct* p = Find(storeId);
    // The row stays paid, so it is tried again at a later start, when the game may register the
    // product.
    if (!p) {
        Log::Warning("Sandbox store: transaction {0} is for {1}, which the game doesn't register", transaction, storeId);
        return;
    }
    // Set only while the listener runs. A game that confirms later needs a copy of the product
    // taken inside ProcessPurchase, because the id is cleared below.
    p->transactionID = transaction;
    const PurchaseProcessingResult result = listener_->ProcessPurchase(*p);
    // Looked up afresh, so nothing below relies on a pointer taken before game code ran.
    if ((p = Find(storeId)) == nullptr) return;
    // With Pending the row stays paid, which is what has Finish deliver it again at the next
    // start.
    if (result == PurchaseProcessingResult::Complete) {
        SetState(transaction, State::Completed);
        RefreshReceipts();
    }
    p->transactionID.clear();
}

void SandboxStore::ConfirmPendingPurchase(const StoreProduct& product) {
    if (product.transactionID.empty()) {
        Log::Warning("Sandbox store: {0} has no transaction to confirm", product.definition.id);
        return;
    }
    SetState(product.transactionID, State::Completed);
    RefreshReceipts();
}

void SandboxStore::RestoreTransactions(std::function<void(bool)> done) {
    // Taken at the time of the call: a restore asked for before initialisation finished answers
    // false even if it finishes during the wait.
    const bool ok = initialized_;
    Routines::Start(this, Later(options_.latencySeconds, alive_, [this, ok, done] {
                        if (ok) RefreshReceipts();
                        if (done) done(ok);
                    }),
                    "SandboxStore");
}

std::vector<std::string> SandboxStore::OpenTransactions() const {
    std::vector<std::string> ids;
    if (!db_) return ids;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT id FROM transactions WHERE state IN ('paid','deferred') ORDER BY id", -1, &st,
                           nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) ids.push_back(std::to_string(sqlite3_column_int64(st, 0)));
    sqlite3_finalize(st);
    return ids;
}

}  // namespace Engine::Platform
