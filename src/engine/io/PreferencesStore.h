#pragma once
// The engine's key-value preferences (int, float, string) in one SQLite file. Every write has
// reached the disk when the call returns; a Batch makes several writes one atomic commit.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine {

class PreferencesStore {
public:
    enum class ValueType : int32_t { Int = 0, Float = 1, String = 2 };

    /// How OpenFile treats the file at the path.
    enum class OpenMode : int32_t {
        /// The game's own use: a missing file (and folder) is created; a file SQLite reports damaged,
        /// or another program's database, is moved aside and replaced.
        Repair = 0,
        /// Tools that change keys: a missing file is created, but a damaged one is only reported.
        NoRepair = 1,
        /// Tools that only look: nothing is created, moved or written.
        ReadOnly = 2,
    };

    /// What a typed read found.
    enum class ReadStatus : int32_t {
        Found = 0,
        Missing = 1,
        /// The key holds another type (or a value SQLite stores as another type, such as a blob).
        OtherType = 2,
        /// The store couldn't be read (an I/O error, logged); the key may well exist.
        Failed = 3,
    };

    /// One stored key, its value as text (for dumps).
    struct Entry {
        std::string key;
        ValueType type;
        std::string value;
    };

    /// Groups writes into one transaction: committed by Commit(), rolled back when destroyed
    /// uncommitted (an early return or an exception). Batches nest; only the outermost one reaches
    /// the disk.
    class Batch {
    public:
        explicit Batch(PreferencesStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        /// False (logged) when the commit failed; the writes are then rolled back.
        bool Commit();
        void Rollback();

    private:
        PreferencesStore& store_;
        std::unique_lock<std::recursive_mutex> lock_;  // other threads wait rather than join the batch
        bool open_ = false;
    };

    /// A closed store; every call logs an error until OpenFile succeeds.
    PreferencesStore() = default;
    explicit PreferencesStore(const std::string& path) { OpenFile(path); }
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    /// Opens (or creates, with its folder) the database at `path`; ":memory:" keeps it in memory.
    /// In Repair mode a file SQLite reports malformed (or another program's database) is logged,
    /// renamed aside as "<path>.corrupt-<UTC time>" and replaced by a fresh one; a file that can't be
    /// read for other reasons (I/O error, locked, no permission) is never moved. False when no
    /// database could be opened at `path` (OpenError() says why); in Repair mode the store then runs
    /// in memory so nothing crashes, in the other modes it stays closed.
    bool OpenFile(const std::string& path, OpenMode mode = OpenMode::Repair);
    /// How long an open or a write waits for another process's lock before it fails (default 5 s);
    /// applies from the next OpenFile.
    void SetBusyTimeout(int milliseconds) { busyTimeoutMs_ = milliseconds; }
    /// Why the last OpenFile failed; empty after a success.
    const std::string& OpenError() const { return openError_; }
    /// The last OpenFile failed because SQLite reports the file malformed, or it is not ours.
    bool OpenFoundDamage() const { return openFoundDamage_; }
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    /// The path given to OpenFile.
    const std::string& Path() const { return path_; }

    /// The process-wide store game code reads and writes. Until Open is called it is an in-memory
    /// store (with a warning), so nothing crashes before the app has chosen its data dir.
    static PreferencesStore& Instance();
    /// Points Instance() at the database at `path`; the object (and references to it) stays the same.
    static bool Open(const std::string& path);

    // Setters return false (logged) when the write failed; the old value then stands.
    bool SetInt(std::string_view key, int32_t value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);
    // Getters return `defaultValue` for a missing key or one stored with another type.
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
    float GetFloat(std::string_view key, float defaultValue = 0.0f);
    std::string GetString(std::string_view key, std::string_view defaultValue = "");
    /// The string at `key` into `out` (left as it is unless Found). Unlike GetString it tells a
    /// missing key from one of another type and from a failed read.
    ReadStatus ReadString(std::string_view key, std::string& out);
    /// Copies the value at `from` to `to` exactly as stored (type and bytes), replacing `to`.
    /// False (logged) when `from` is missing or the write failed.
    bool CopyKey(std::string_view from, std::string_view to);
    bool HasKey(std::string_view key);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();
    /// Every key in key order.
    std::vector<Entry> Keys();

    /// Runs `body` in a Batch and commits when it returns; an exception rolls back and propagates.
    template <typename F>
    bool RunBatch(F&& body) {
        Batch batch(*this);
        std::forward<F>(body)();
        return batch.Commit();
    }

private:
    enum Statement { kSelect, kUpsert, kDelete, kDeleteAll, kKeys, kCopy, kStatementCount };

    /// Why opening failed: `damaged` only when SQLite itself reports the file malformed or it holds
    /// another program's tables; busy, locked and I/O errors are not damage.
    struct OpenFailure {
        std::string reason;
        bool damaged = false;
        bool busy = false;  // another connection holds a lock: worth trying again
    };

    bool OpenDatabase(const std::string& path, OpenMode mode, OpenFailure& failure);
    bool CheckOrCreateSchema(OpenMode mode, OpenFailure& failure);
    bool CreateSchema(OpenFailure& failure);
    bool Exec(const char* sql, std::string& reason);
    bool Exec(const char* sql, OpenFailure& failure);
    bool PrepareAll(OpenFailure& failure);
    void CloseDatabase();
    template <typename Bind>
    bool Write(std::string_view key, ValueType type, Bind bindValue);
    bool Ready(std::string_view operation);
    std::string LastError() const;
    bool BeginBatch();
    bool EndBatch(bool commit);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* statements_[kStatementCount] = {};
    std::string path_;
    std::string openError_;
    bool openFoundDamage_ = false;
    int busyTimeoutMs_ = 5000;
    int batchDepth_ = 0;
    std::recursive_mutex mutex_;
};

}  // namespace Engine
