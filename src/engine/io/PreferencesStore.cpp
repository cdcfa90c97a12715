/*
 * Keeps typed key-value preferences in one SQLite table, reached through statements that are
 * prepared once per opening and reused. Opening checks the whole file, creates the table if the
 * database is empty, and sorts failures into damage, lock conflicts and the rest; in Repair mode a
 * damaged file is moved aside, and when no file can be used the data lives in memory. Reads and
 * writes of keys follow one path: take the mutex, check that the database is open, bind, step,
 * reset. A Batch holds that same mutex for its whole life, so the mutex has to be re-entrant.
 */
#include "engine/io/PreferencesStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <system_error>

#include "engine/core/DateTime.h"
#include "engine/core/Log.h"

namespace Engine {
namespace {

constexpr const char* kMemory = ":memory:";

// PrepareAll compiles these by position and callers pick them by index (kSelect, kUpsert and so
// on), so the order here must match those constants. Parameter ?1 is the looked-up key wherever
// there is one, which lets BindKey serve them all; the copy takes its target as ?2. The WHERE in
// the copy also keeps SQLite from reading ON CONFLICT as a join condition.
constexpr const char* kStatementSql[] = {
    "SELECT type, value FROM prefs WHERE key = ?1",
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
    "DELETE FROM prefs WHERE key = ?1",
    "DELETE FROM prefs",
    "SELECT key, type, value FROM prefs ORDER BY key",
    "INSERT INTO prefs (key, type, value) SELECT ?2, type, value FROM prefs WHERE key = ?1 "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
};

// Resets the statement however the call leaves, so no bound key or read lock lingers.
struct StatementScope {
    // Borrowed: CloseDatabase finalizes it, so a scope must end before the database is closed.
    sqlite3_stmt* statement;
    ~StatementScope() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

void BindKey(sqlite3_stmt* statement, std::string_view key) {
    // The length is passed because a string_view need not end in NUL, and SQLITE_TRANSIENT makes
    // SQLite take its own copy, so the caller's buffer may go away afterwards.
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// The text is fetched before its byte count because fetching may convert the value, and the count
// must describe the converted form. Using the count keeps embedded NULs; SQL NULL becomes an empty
// string.
std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

// The database and the journal files that belong to it, moved together so the copy kept aside stays
// readable and no stale journal is replayed into the fresh database.
std::string MoveAside(const std::string& path, std::error_code& error) {
    const std::string stamp = DateTime::UtcNow().Format("yyyyMMdd'T'HHmmss'Z'");
    std::string aside = path + ".corrupt-" + stamp;
    // A second move within the same second gets "-2", the next "-3". A failing exists() returns
    // false and ends the loop, leaving the rename to report the problem.
    for (int n = 2; std::filesystem::exists(aside, error); ++n)
        aside = path + ".corrupt-" + stamp + "-" + std::to_string(n);
    // The database goes first: if it can't be moved, the function returns an empty name before any
    // journal is touched.
    std::filesystem::rename(path, aside, error);
    if (error) return {};
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::error_code ignored;
        // SQLite finds a journal by the database's name plus the suffix, so the suffix has to
        // follow the complete new name.
        if (std::filesystem::exists(path + suffix, ignored))
            std::filesystem::rename(path + suffix, aside + suffix, ignored);
    }
    return aside;
}

}  // namespace

PreferencesStore::~PreferencesStore() { Close(); }

namespace {
// Built on first use and shared by Open and Instance. Open comes straight here because going
// through Instance would first open a memory store and log the warning.
PreferencesStore& TheStore() {
    static PreferencesStore store;
    return store;
}
}  // namespace

PreferencesStore& PreferencesStore::Instance() {
    PreferencesStore& store = TheStore();
    // Held across the check and the opening so two threads can't both open the fallback. OpenFile
    // locks the same mutex again on this thread.
    std::lock_guard lock(store.mutex_);
    if (!store.IsOpen()) {
        Log::Warning("Preferences store used before it was opened; keeping preferences in memory");
        store.OpenFile(kMemory);
    }
    return store;
}

bool PreferencesStore::Open(const std::string& path) {
    // Opening is the first use: no "used before opened" warning here.
    return TheStore().OpenFile(path);
}

namespace {
// Only these say the bytes themselves are wrong; every other failure (busy, locked, I/O, full,
// permissions, out of memory) may pass, and the file must be kept as it is.
bool IsDamage(int code) {
    // Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and
    // 267 & 0xff gives 11, SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}
bool IsBusy(int code) {
    // SQLITE_BUSY_RECOVERY is 261, and 261 & 0xff gives 5, SQLITE_BUSY, so the extended variants
    // are retried too.
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}
}  // namespace

// True means the database at `path` is in use, though possibly a fresh one: after a damaged file
// was replaced, openError_ and openFoundDamage_ still describe the old file. False in Repair mode
// normally still leaves a working store, in memory.
bool PreferencesStore::OpenFile(const std::string& path, OpenMode mode) {
    std::lock_guard lock(mutex_);
    CloseDatabase();
    path_ = path;
    openError_.clear();
    openFoundDamage_ = false;
    OpenFailure failure;
    if (path == kMemory) {
        // Repair is passed whatever the caller asked for, because a new memory database has no
        // table and a read-only opening would refuse to make one.
        if (OpenDatabase(path, OpenMode::Repair, failure)) return true;
        openError_ = failure.reason;
        return false;
    }

    std::error_code error;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A failure here is not checked, since opening the file then fails and gives the reason. A
    // bare file name has an empty parent and needs no directory.
    if (!parent.empty() && mode != OpenMode::ReadOnly) std::filesystem::create_directories(parent, error);
    // Only a file of ours is ever moved aside; anything else at the path is left alone.
    // One look at the path: another process may create the file at any moment.
    const auto kind = std::filesystem::status(path, error).type();
    // A directory, a device or a failed status call is neither existing nor absent here, so it is
    // never opened, moved or replaced.
    const bool existed = kind == std::filesystem::file_type::regular;
    const bool absent = kind == std::filesystem::file_type::not_found;
    if (absent && mode == OpenMode::ReadOnly) failure.reason = "there is no such file";
    else if (existed || absent) {
        // Some lock conflicts (another process switching the journal, or recovering it) fail at once
        // instead of waiting in SQLite's busy handler: wait here, as long as the handler would.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs_);
        // The deadline is checked after an attempt, so there is always at least one. An attempt
        // begun just before the deadline may still wait inside SQLite's own handler and finish
        // later than it.
        while (true) {
            // Cleared per attempt so a busy flag from the last round can't keep the loop going
            // after a different failure.
            failure = {};
            if (OpenDatabase(path, mode, failure)) return true;
            if (!failure.busy || std::chrono::steady_clock::now() >= giveUp) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Covers a path that is neither a regular file nor absent, for which no opening was attempted.
    if (failure.reason.empty()) failure.reason = "not a file";
    openError_ = failure.reason;
    openFoundDamage_ = failure.damaged;

    // Other modes end with no database open and no memory fallback, so later calls are turned down
    // by Ready.
    if (mode != OpenMode::Repair) {
        Log::Error("Preferences store {0} can't be opened ({1}); nothing was changed", path, failure.reason);
        return false;
    }
    if (existed && failure.damaged) {
        // The failed OpenDatabase has already closed its handle, which matters on Windows, where
        // an open file often can't be renamed.
        const std::string aside = MoveAside(path, error);
        if (!aside.empty()) {
            Log::Error("Preferences store {0} is unusable ({1}); moved it aside to {2} and started a fresh one",
                       path, failure.reason, aside);
            OpenFailure fresh;
            if (OpenDatabase(path, mode, fresh)) return true;
            // The old file is out of the way now, so the reason worth reporting is why the fresh
            // one failed.
            openError_ = fresh.reason;
        } else {
            Log::Error("Preferences store {0} is unusable ({1}) and can't be moved aside: {2}", path,
                       failure.reason, error.message());
        }
    } else if (existed) {
        // Not damage: the file stays as it is for a later run that can read it.
        Log::Error("Preferences store {0} can't be opened ({1}); it is left as it is", path, failure.reason);
    }
    Log::Error("Preferences store {0} can't be used ({1}); preferences are kept in memory only", path, openError_);
    OpenFailure ignored;
    // path_ keeps the requested path, so later log lines name that file even though the data is in
    // memory. The result stays false so the caller knows nothing will be saved.
    OpenDatabase(kMemory, OpenMode::Repair, ignored);
    return false;
}


// Leaves either an open database with every statement prepared, or db_ null and nothing held; the
// retry loop and the fallbacks in OpenFile depend on that.
bool PreferencesStore::OpenDatabase(const std::string& path, OpenMode mode, OpenFailure& failure) {
    const int flags = mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and the message belongs to
        // it, so it is read before CloseDatabase. Only a failed allocation leaves the handle null.
        failure.reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
        failure.damaged = IsDamage(rc);
        failure.busy = IsBusy(rc);
        CloseDatabase();
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another process (the prefs subcommand, a second start) may hold the lock briefly.
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
    // The table must exist first: preparing a statement that names a missing table fails.
    if (!CheckOrCreateSchema(mode, failure) || !PrepareAll(failure)) {
        CloseDatabase();
        return false;
    }
    return true;
}

// Runs one or more statements separated by semicolons and stops at the first that fails.
bool PreferencesStore::Exec(const char* sql, std::string& reason) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    reason = message ? message : sqlite3_errmsg(db_);
    // The message is allocated by SQLite and must be freed with its own function, which accepts
    // null.
    sqlite3_free(message);
    return false;
}

bool PreferencesStore::Exec(const char* sql, OpenFailure& failure) {
    if (Exec(sql, failure.reason)) return true;
    // The code belongs to the most recent call on db_, so it must be read before anything else
    // uses the connection.
    failure.damaged = IsDamage(sqlite3_extended_errcode(db_));
    failure.busy = IsBusy(sqlite3_extended_errcode(db_));
    return false;
}

namespace {
// The prefs table's column names joined by commas ("" when there is no such table), or false with the
// failing result code.
bool ReadColumns(sqlite3* db, std::string& names, int& code) {
    sqlite3_stmt* columns = nullptr;
    code = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid", -1, &columns, nullptr);
    if (code != SQLITE_OK) return false;
    names.clear();
    while ((code = sqlite3_step(columns)) == SQLITE_ROW) names += ColumnText(columns, 0) + ",";
    // Finalized before the code is tested so the failure path doesn't leak the statement.
    sqlite3_finalize(columns);
    if (code != SQLITE_DONE) return false;
    // Three columns build "key,type,value,"; dropping the last comma makes it comparable with
    // kColumns.
    if (!names.empty()) names.pop_back();
    return true;
}

// Counts every table, index, view and trigger, so 0 means an empty database. The query always
// yields one row, and anything else is a failure.
bool CountSchema(sqlite3* db, int64_t& count, int& code) {
    sqlite3_stmt* tables = nullptr;
    code = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &tables, nullptr);
    if (code != SQLITE_OK) return false;
    code = sqlite3_step(tables);
    count = code == SQLITE_ROW ? sqlite3_column_int64(tables, 0) : -1;
    sqlite3_finalize(tables);
    return code == SQLITE_ROW;
}

// Must match the names and order in CreateSchema's CREATE TABLE. If only one of them changes,
// existing stores are taken for damaged and Repair moves them aside.
constexpr const char* kColumns = "key,type,value";
}  // namespace

bool PreferencesStore::CheckOrCreateSchema(OpenMode mode, OpenFailure& failure) {
    auto fail = [&](int code) {
        failure.reason = sqlite3_errmsg(db_);
        failure.damaged = IsDamage(code);
        failure.busy = IsBusy(code);
        return false;
    };
    // Reading the whole file up front finds damage now rather than at some later write.
    sqlite3_stmt* check = nullptr;
    if (const int rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &check, nullptr); rc != SQLITE_OK)
        return fail(rc);
    // One step is enough: a sound database gives the single row "ok", and otherwise the first row
    // already names a problem.
    const int rc = sqlite3_step(check);
    if (rc != SQLITE_ROW) {
        sqlite3_finalize(check);
        return fail(rc);
    }
    std::string verdict = ColumnText(check, 0);
    sqlite3_finalize(check);
    if (verdict != "ok") {
        std::replace(verdict.begin(), verdict.end(), '\n', ' ');  // keep the log line on one line
        failure.reason = "integrity check: " + verdict;
        failure.damaged = true;
        return false;
    }

    std::string names;
    int code = SQLITE_OK;
    if (!ReadColumns(db_, names, code)) return fail(code);
    // WAL with a full sync on every commit: a returned write survives a crash or power loss. Switched on
    // only once the file is known to be ours, so a foreign file set aside is kept byte for byte.
    const char* durable = "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL";
    // A read-only opening skips the journal switch, which would write to the file.
    if (names == kColumns) return mode == OpenMode::ReadOnly || Exec(durable, failure);
    if (!names.empty()) {
        failure.reason = "unexpected columns " + names;
        // Counted as damage so that Repair sets the file aside instead of writing into a table of
        // another shape.
        failure.damaged = true;
        return false;
    }
    if (mode == OpenMode::ReadOnly) {
        int64_t count = 0;
        if (!CountSchema(db_, count, code)) return fail(code);
        failure.reason = count != 0 ? "not a preferences database" : "no preferences in it";
        // With no prefs table, a file holding 3 other objects is foreign and counts as damaged,
        // while one holding 0 is merely empty and does not.
        failure.damaged = count != 0;
        return false;
    }
    // Whether the file is empty or someone else's is decided under the write lock, where no other
    // process can be half-way through making the table; a foreign file is left untouched.
    return CreateSchema(failure) && Exec(durable, failure);
}

bool PreferencesStore::CreateSchema(OpenFailure& failure) {
    // Two processes may both find the file empty: the write lock decides, and the second one finds
    // the table the first made instead of taking it for a foreign database.
    if (!Exec("BEGIN IMMEDIATE", failure)) return false;
    std::string names;
    int64_t count = 0;
    int code = SQLITE_OK;
    // Looked up again because the answer from before the lock may be out of date. The && stops at
    // the first failure, so the code and the message both belong to the query that failed.
    bool ok = ReadColumns(db_, names, code) && CountSchema(db_, count, code);
    if (!ok) {
        failure.reason = sqlite3_errmsg(db_);
        failure.damaged = IsDamage(code);
        failure.busy = IsBusy(code);
    } else if (names == kColumns) {
        // Made by the other process meanwhile.
    } else if (count != 0) {
        // Someone else's database: never write into it.
        failure.reason = "not a preferences database";
        failure.damaged = true;
        ok = false;
    } else {
        // `value` has no declared type, so SQLite stores integers, floats and text as they were
        // bound. The getters rely on this when they compare the column's storage class.
        ok = Exec("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)", failure);
    }
    std::string ignored;
    if (!ok) {
        // Its own error goes to a separate string so the reason for the original failure survives.
        Exec("ROLLBACK", ignored);
        return false;
    }
    // If this fails, OpenDatabase closes the connection, which rolls the transaction back.
    return Exec("COMMIT", failure);
}

bool PreferencesStore::PrepareAll(OpenFailure& failure) {
    for (int i = 0; i < kStatementCount; ++i) {
        // The persistent flag tells SQLite that the statement will be kept for long. If one fails,
        // CloseDatabase finalizes those already made.
        const int rc = sqlite3_prepare_v3(db_, kStatementSql[i], -1, SQLITE_PREPARE_PERSISTENT, &statements_[i], nullptr);
        if (rc != SQLITE_OK) {
            failure.reason = sqlite3_errmsg(db_);
            failure.damaged = IsDamage(rc);
            failure.busy = IsBusy(rc);
            return false;
        }
    }
    return true;
}

// Takes no lock, so callers must hold the mutex. Calling it again is harmless: the pointers are
// cleared and SQLite ignores a null statement.
void PreferencesStore::CloseDatabase() {
    for (auto& statement : statements_) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    // Closing drops any open transaction, so a Batch still alive finds depth 0 and its EndBatch
    // does nothing.
    batchDepth_ = 0;
}

void PreferencesStore::Close() {
    std::lock_guard lock(mutex_);
    CloseDatabase();
}

// Describes the latest call on the connection, so it has to be read before another one replaces
// the message.
std::string PreferencesStore::LastError() const { return db_ ? sqlite3_errmsg(db_) : "not open"; }

bool PreferencesStore::Ready(std::string_view operation) {
    if (db_) return true;
    Log::Error("Preferences store is not open ({0})", operation);
    return false;
}

// Binds key and type, lets `bindValue` fill parameter 3, and replaces any earlier value and type
// of the key. Outside a batch each call is a transaction of its own; inside one it is kept or
// dropped with the batch.
template <typename Bind>
bool PreferencesStore::Write(std::string_view key, ValueType type, Bind bindValue) {
    std::lock_guard lock(mutex_);
    if (!Ready(key)) return false;
    sqlite3_stmt* statement = statements_[kUpsert];
    StatementScope scope{statement};
    BindKey(statement, key);
    sqlite3_bind_int(statement, 2, static_cast<int>(type));
    bindValue(statement, 3);
    if (sqlite3_step(statement) == SQLITE_DONE) return true;
    Log::Error("Preferences store {0}: can't write key {1}: {2}", path_, key, LastError());
    return false;
}

bool PreferencesStore::SetInt(std::string_view key, int32_t value) {
    return Write(key, ValueType::Int, [value](sqlite3_stmt* s, int i) { sqlite3_bind_int(s, i, value); });
}

bool PreferencesStore::SetFloat(std::string_view key, float value) {
    // Widening to double is exact, so GetFloat's cast returns the very same float. SQLite stores a
    // NaN as NULL, for which GetFloat gives the default.
    return Write(key, ValueType::Float, [value](sqlite3_stmt* s, int i) { sqlite3_bind_double(s, i, value); });
}

bool PreferencesStore::SetString(std::string_view key, std::string_view value) {
    return Write(key, ValueType::String, [value](sqlite3_stmt* s, int i) {
        sqlite3_bind_text(s, i, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

int32_t PreferencesStore::GetInt(std::string_view key, int32_t defaultValue) {
    std::lock_guard lock(mutex_);
    if (!Ready(key)) return defaultValue;
    sqlite3_stmt* statement = statements_[kSelect];
    StatementScope scope{statement};
    BindKey(statement, key);
    // Both the type tag and the storage class must agree, and nothing is converted: a key written
    // by SetFloat as 3.0 reads here as the default, not as 3. A failed read also gives the
    // default.
    if (sqlite3_step(statement) != SQLITE_ROW || sqlite3_column_int(statement, 0) != static_cast<int>(ValueType::Int) ||
        sqlite3_column_type(statement, 1) != SQLITE_INTEGER)
        return defaultValue;
    return static_cast<int32_t>(sqlite3_column_int64(statement, 1));
}

float PreferencesStore::GetFloat(std::string_view key, float defaultValue) {
    std::lock_guard lock(mutex_);
    if (!Ready(key)) return defaultValue;
    sqlite3_stmt* statement = statements_[kSelect];
    StatementScope scope{statement};
    BindKey(statement, key);
    if (sqlite3_step(statement) != SQLITE_ROW ||
        sqlite3_column_int(statement, 0) != static_cast<int>(ValueType::Float) ||
        sqlite3_column_type(statement, 1) != SQLITE_FLOAT)
        return defaultValue;
    return static_cast<float>(sqlite3_column_double(statement, 1));
}

std::string PreferencesStore::GetString(std::string_view key, std::string_view defaultValue) {
    std::lock_guard lock(mutex_);
    if (!Ready(key)) return std::string(defaultValue);
    sqlite3_stmt* statement = statements_[kSelect];
    StatementScope scope{statement};
    BindKey(statement, key);
    if (sqlite3_step(statement) != SQLITE_ROW ||
        sqlite3_column_int(statement, 0) != static_cast<int>(ValueType::String) ||
        sqlite3_column_type(statement, 1) != SQLITE_TEXT)
        return std::string(defaultValue);
    // The copy is made before the scope resets the statement, which would invalidate SQLite's text
    // pointer.
    return ColumnText(statement, 1);
}

// Unlike GetString, tells a missing key, a key of another type and a failed read apart. `out`
// changes only on Found.
PreferencesStore::ReadStatus PreferencesStore::ReadString(std::string_view key, std::string& out) {
    std::lock_guard lock(mutex_);
    if (!Ready(key)) return ReadStatus::Failed;
    sqlite3_stmt* statement = statements_[kSelect];
    StatementScope scope{statement};
    BindKey(statement, key);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return ReadStatus::Missing;
    if (rc != SQLITE_ROW) {
        Log::Error("Preferences store {0}: can't read key {1}: {2}", path_, key, LastError());
        return ReadStatus::Failed;
    }
    if (sqlite3_column_int(statement, 0) != static_cast<int>(ValueType::String) ||
        sqlite3_column_type(statement, 1) != SQLITE_TEXT)
        return ReadStatus::OtherType;
    out = ColumnText(statement, 1);
    return ReadStatus::Found;
}

// One statement carries type and value across unchanged and overwrites an existing target, so no
// reader sees a half-made copy.
bool PreferencesStore::CopyKey(std::string_view from, std::string_view to) {
    std::lock_guard lock(mutex_);
    if (!Ready(from)) return false;
    sqlite3_stmt* statement = statements_[kCopy];
    StatementScope scope{statement};
    BindKey(statement, from);
    sqlite3_bind_text(statement, 2, to.data(), static_cast<int>(to.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(statement) != SQLITE_DONE) {
        Log::Error("Preferences store {0}: can't copy key {1} to {2}: {3}", path_, from, to, LastError());
        return false;
    }
    // Stepping succeeds even when the SELECT finds no row, so only the change count reveals a
    // missing source key.
    if (sqlite3_changes(db_) == 0) {
        Log::Error("Preferences store {0}: can't copy key {1}: there is no such key", path_, from);
        return false;
    }
    return true;
}

bool PreferencesStore::HasKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (!Ready(key)) return false;
    sqlite3_stmt* statement = statements_[kSelect];
    StatementScope scope{statement};
    BindKey(statement, key);
    // True for a key of whatever type; a failed read looks the same as a missing key.
    return sqlite3_step(statement) == SQLITE_ROW;
}

bool PreferencesStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (!Ready(key)) return false;
    sqlite3_stmt* statement = statements_[kDelete];
    StatementScope scope{statement};
    BindKey(statement, key);
    // Deleting a key that isn't there also ends in SQLITE_DONE and counts as success.
    if (sqlite3_step(statement) == SQLITE_DONE) return true;
    Log::Error("Preferences store {0}: can't delete key {1}: {2}", path_, key, LastError());
    return false;
}

bool PreferencesStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    if (!Ready("DeleteAll")) return false;
    sqlite3_stmt* statement = statements_[kDeleteAll];
    StatementScope scope{statement};
    if (sqlite3_step(statement) == SQLITE_DONE) return true;
    Log::Error("Preferences store {0}: can't delete all keys: {1}", path_, LastError());
    return false;
}

std::vector<PreferencesStore::Entry> PreferencesStore::Keys() {
    std::lock_guard lock(mutex_);
    std::vector<Entry> entries;
    if (!Ready("Keys")) return entries;
    sqlite3_stmt* statement = statements_[kKeys];
    StatementScope scope{statement};
    while (sqlite3_step(statement) == SQLITE_ROW) {
        Entry entry{ColumnText(statement, 0), static_cast<ValueType>(sqlite3_column_int(statement, 1)), {}};
        // Narrowed back to float so the shortest form is printed: 0.1f gives "0.1", where the
        // stored double would give "0.10000000149011612". Integers are turned into digits by
        // ColumnText.
        if (entry.type == ValueType::Float)
            entry.value = fmt::format("{}", static_cast<float>(sqlite3_column_double(statement, 2)));
        else
            entry.value = ColumnText(statement, 2);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Takes no lock itself; Batch already holds it. Depth 0 starts the transaction, and nested batches
// become savepoints batch1, batch2 and so on.
bool PreferencesStore::BeginBatch() {
    if (!Ready("batch")) return false;
    std::string reason;
    // The outermost batch takes the write lock at once, so it can't fail half-way for a busy database.
    const std::string sql = batchDepth_ == 0 ? "BEGIN IMMEDIATE" : "SAVEPOINT batch" + std::to_string(batchDepth_);
    if (!Exec(sql.c_str(), reason)) {
        Log::Error("Preferences store {0}: can't begin a batch: {1}", path_, reason);
        return false;
    }
    ++batchDepth_;
    return true;
}

bool PreferencesStore::EndBatch(bool commit) {
    if (!db_ || batchDepth_ == 0) return false;
    // Lowered first so the name matches the one BeginBatch used: a savepoint made at depth 1
    // raised the depth to 2, and here it is "batch1" again.
    --batchDepth_;
    std::string reason;
    if (batchDepth_ == 0) {
        if (!commit) return Exec("ROLLBACK", reason);
        if (Exec("COMMIT", reason)) return true;
        Log::Error("Preferences store {0}: batch not saved: {1}", path_, reason);
        // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail. The
        // reason is logged before this call can overwrite it.
        Exec("ROLLBACK", reason);
        return false;
    }
    const std::string name = "batch" + std::to_string(batchDepth_);
    // Only folds the changes into the enclosing batch; they reach the disk when the outermost one
    // commits.
    if (commit) return Exec(("RELEASE " + name).c_str(), reason);
    // ROLLBACK TO undoes the changes but leaves the savepoint in place, so it has to be released
    // as well.
    return Exec(("ROLLBACK TO " + name + "; RELEASE " + name).c_str(), reason);
}

// The lock is held until the Batch is destroyed, so other threads can't slip writes into its
// transaction, while the owning thread can go on using the store.
PreferencesStore::Batch::Batch(PreferencesStore& store) : store_(store), lock_(store.mutex_) {
    open_ = store_.BeginBatch();
}

// Runs before the members are destroyed, so the rollback still happens under the lock.
PreferencesStore::Batch::~Batch() { Rollback(); }

bool PreferencesStore::Batch::Commit() {
    if (!open_) {
        Log::Error("Preferences store {0}: batch committed twice or never begun", store_.path_);
        return false;
    }
    // Cleared even if the commit then fails: EndBatch has already lowered the depth, and a second
    // call from the destructor would end the enclosing batch.
    open_ = false;
    return store_.EndBatch(true);
}

void PreferencesStore::Batch::Rollback() {
    if (!open_) return;
    open_ = false;
    store_.EndBatch(false);
}

}  // namespace Engine
