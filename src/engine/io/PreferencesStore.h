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
    /// A file that is not a usable preferences database is logged, renamed aside as
    /// "<path>.corrupt-<UTC time>" and replaced by a fresh one. False only when no database could be
    /// made at `path`; the store then runs in memory so the game goes on.
    bool OpenFile(const std::string& path);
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
    enum Statement { kSelect, kUpsert, kDelete, kDeleteAll, kKeys, kStatementCount };

    bool OpenDatabase(const std::string& path, std::string& reason);
    bool CheckOrCreateSchema(std::string& reason);
    bool Exec(const char* sql, std::string& reason);
    bool PrepareAll(std::string& reason);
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
    int batchDepth_ = 0;
    std::recursive_mutex mutex_;
};

}  // namespace Engine
