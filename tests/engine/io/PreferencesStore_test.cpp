/*
 * Exercises the SQLite-backed key-value store on real files in a temporary folder. Most tests
 * write through one store and look through a second one, or through SQLite directly, because a
 * second connection sees just what has been committed. The first group covers types, batches,
 * opening and the process-wide instance. The second group provokes failures: a creation race, a
 * lock held elsewhere, a file-size limit and damaged files. A rule runs through both: the default
 * open moves an unusable file aside intact and starts afresh, while a locked file, or one opened
 * in a mode that doesn't repair, is left where it is.
 */
#include "engine/io/PreferencesStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "support/FileSizeLimit.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

// Gives each test a new folder, so the entries found beside the database can be counted.
// AsideFiles, ReadBytes and RunSql inspect the result without going through the store.
class PreferencesStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kz-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = (dir_ / "prefs.db").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string ReadBytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Replaces the whole file; the temporary stream has closed it by the time the call returns.
    static void WriteBytes(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    // Files next to the database whose names start with "prefs.db.corrupt-" and carry no journal suffix.
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("prefs.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
                name.find("-shm") == std::string::npos)
                found.push_back(e.path());
        }
        return found;
    }
    // Opens a connection of its own, to plant contents the store wouldn't write itself. It creates
    // the file when there is none yet.
    static void RunSql(const std::string& path, const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(PreferencesStoreTest, TypedValuesAndMismatchedTypes) {
    PreferencesStore store(path_);
    ASSERT_TRUE(store.IsOpen());
    EXPECT_TRUE(store.SetInt("level_3_temp", -42));
    EXPECT_TRUE(store.SetFloat("volume", 0.1f));
    // The backslash sequence is six plain characters, not an accented letter. The text must come
    // back unchanged, with its quotes and line breaks, and not be read as JSON.
    EXPECT_TRUE(store.SetString("SaveDatas", "{\n  \"a\": \"\\u00e9\"\n}"));
    EXPECT_TRUE(store.SetString("empty", ""));
    // Keys come from outside; they are data, never SQL.
    const std::string hostile = "x'); DROP TABLE prefs; --";
    EXPECT_TRUE(store.SetInt(hostile, 7));

    EXPECT_EQ(store.GetInt("level_3_temp", 1), -42);
    // Compared exactly: a float widened to a double and narrowed again gives the same float.
    EXPECT_EQ(store.GetFloat("volume", 1.0f), 0.1f);
    EXPECT_EQ(store.GetString("SaveDatas"), "{\n  \"a\": \"\\u00e9\"\n}");
    EXPECT_EQ(store.GetString("empty", "dflt"), "");
    EXPECT_EQ(store.GetInt(hostile), 7);

    // A read with the wrong type, or of a missing key, gives the caller's default.
    EXPECT_EQ(store.GetFloat("level_3_temp", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("level_3_temp", "d"), "d");
    EXPECT_EQ(store.GetInt("volume", 9), 9);
    EXPECT_EQ(store.GetInt("SaveDatas", 9), 9);
    EXPECT_EQ(store.GetInt("GS", 1), 1);
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_FALSE(store.HasKey("GS"));

    // Writing another type replaces the value and its type.
    EXPECT_TRUE(store.SetString("volume", "loud"));
    EXPECT_EQ(store.GetFloat("volume", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("volume"), "loud");

    const auto keys = store.Keys();
    // Five and not six: the second write to "volume" replaced its row.
    ASSERT_EQ(keys.size(), 5u);
    // Keys come in byte order, where capitals precede small letters: SaveDatas, empty,
    // level_3_temp, volume, and last the key starting with x.
    EXPECT_EQ(keys[0].key, "SaveDatas");
    EXPECT_EQ(keys[2].key, "level_3_temp");
    EXPECT_EQ(keys[2].type, PreferencesStore::ValueType::Int);
    EXPECT_EQ(keys[2].value, "-42");
    EXPECT_EQ(keys[4].key, hostile);

    EXPECT_TRUE(store.DeleteKey("level_3_temp"));
    EXPECT_FALSE(store.HasKey("level_3_temp"));
    // Deleting a key that doesn't exist counts as success.
    EXPECT_TRUE(store.DeleteKey("never-there"));
    EXPECT_TRUE(store.DeleteAll());
    EXPECT_TRUE(store.Keys().empty());
}

TEST_F(PreferencesStoreTest, FloatsDumpAsTheirShortestText) {
    PreferencesStore store(path_);
    store.SetFloat("f", 0.1f);
    ASSERT_EQ(store.Keys().size(), 1u);
    EXPECT_EQ(store.Keys()[0].type, PreferencesStore::ValueType::Float);
    // Widened to a double, 0.1f is about 0.10000000149, so the dump has to format the value as a
    // float to get "0.1".
    EXPECT_EQ(store.Keys()[0].value, "0.1");
}

TEST_F(PreferencesStoreTest, EachWriteIsOnDiskWhenItReturns) {
    PreferencesStore writer(path_);
    // Already open during the writes, so it has to see each change without being reopened.
    PreferencesStore reader(path_);
    writer.SetString("LocalSaveDatas", "doc-1");
    EXPECT_EQ(reader.GetString("LocalSaveDatas"), "doc-1");
    writer.DeleteKey("LocalSaveDatas");
    EXPECT_FALSE(reader.HasKey("LocalSaveDatas"));

    // A process that dies right after its write, without closing anything, has still saved it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child opens its own store because an SQLite connection must not be carried across a
        // fork.
        PreferencesStore store(path_);
        const bool ok = store.SetInt("GDPR_Accepted", 1) && store.SetString("SaveDatas", "doc-2");
        // _exit runs no destructors and no exit handlers, so nothing is closed or flushed on the
        // way out. Code 3 tells the parent that a write failed.
        _exit(ok ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    PreferencesStore reopened(path_);
    EXPECT_EQ(reopened.GetInt("GDPR_Accepted"), 1);
    EXPECT_EQ(reopened.GetString("SaveDatas"), "doc-2");
}

TEST_F(PreferencesStoreTest, BatchCommitsAllOrNothing) {
    PreferencesStore store(path_);
    PreferencesStore other(path_);
    store.SetString("SaveDatas", "old-main");
    store.SetString("LocalSaveDatas", "old-local");

    // RunBatch commits when the function returns normally. When it throws, the writes are undone
    // and the exception is passed on, as the second batch below shows.
    const bool committed = store.RunBatch([&] {
        store.SetString("SaveDatas", "new-main");
        // Not visible elsewhere until the batch commits, visible to the writer at once.
        EXPECT_EQ(other.GetString("SaveDatas"), "old-main");
        EXPECT_EQ(store.GetString("SaveDatas"), "new-main");
        store.SetString("LocalSaveDatas", "new-local");
    });
    EXPECT_TRUE(committed);
    EXPECT_EQ(other.GetString("SaveDatas"), "new-main");
    EXPECT_EQ(other.GetString("LocalSaveDatas"), "new-local");

    EXPECT_THROW(store.RunBatch([&] {
        store.SetString("SaveDatas", "half-main");
        throw std::runtime_error("crash between the two documents");
    }),
                 std::runtime_error);
    // The writer saw its own uncommitted "half-main", so it is checked along with the other
    // connection to show that the rollback reached it too.
    EXPECT_EQ(store.GetString("SaveDatas"), "new-main");
    EXPECT_EQ(other.GetString("SaveDatas"), "new-main");

    {
        // Leaving the block without calling Commit undoes the write.
        PreferencesStore::Batch abandoned(store);
        store.SetInt("x", 1);
    }
    EXPECT_FALSE(store.HasKey("x"));

    // A nested batch rolls back on its own; the outer one still commits its writes.
    {
        PreferencesStore::Batch outer(store);
        store.SetInt("outer", 1);
        {
            PreferencesStore::Batch inner(store);
            store.SetInt("inner", 1);
        }
        // Checked while the outer batch is still open: the inner rollback has taken effect, and
        // "outer" must survive it.
        EXPECT_FALSE(store.HasKey("inner"));
        EXPECT_TRUE(outer.Commit());
    }
    EXPECT_EQ(other.GetInt("outer"), 1);
    EXPECT_FALSE(other.HasKey("inner"));
    // Plain writes after the batches are their own transactions again.
    store.SetInt("after", 2);
    EXPECT_EQ(other.GetInt("after"), 2);
}

TEST_F(PreferencesStoreTest, UnusableFilesAreSetAsideAndReplaced) {
    // `make` leaves an unusable file at the given path and closes it again before the store is
    // opened.
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
    };
    // The first file isn't SQLite at all, the next two are sound databases with other tables or
    // columns, and the last is the store's own table with overwritten pages. All four must be
    // handled alike.
    const Case cases[] = {
        {"garbage bytes", [](const std::string& p) { WriteBytes(p, std::string(3000, '\x5a') + "not a database"); }},
        {"wrong columns", [](const std::string& p) { RunSql(p, "CREATE TABLE prefs (a, b)"); }},
        {"another database", [](const std::string& p) { RunSql(p, "CREATE TABLE scores (name TEXT, points INT)"); }},
        {"damaged page",
         [](const std::string& p) {
             {
                 // 400 values of 300 bytes make at least 120000 bytes, far beyond the range
                 // overwritten below. The inner block closes the store before the file is read
                 // back.
                 PreferencesStore store(p);
                 for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(300, 'v'));
             }
             // Scribble over an interior b-tree page of the closed (checkpointed) file.
             std::string bytes = ReadBytes(p);
             // Makes sure the file has more than eight blocks of 4096 bytes, so the loop below
             // stays inside it.
             ASSERT_GT(bytes.size(), 8 * 4096u);
             // Overwrites bytes 12288 to 20479. The start of the file stays intact, so it still
             // carries a valid SQLite header and the damage lies deeper.
             for (size_t i = 3 * 4096; i < 5 * 4096; ++i) bytes[i] = static_cast<char>(i * 7);
             WriteBytes(p, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with an empty folder; otherwise files set aside by an earlier case
        // would be counted again.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.make(path_);
        // Read before the open, which moves the file away.
        const std::string original = ReadBytes(path_);

        ScopedLogCapture log;
        PreferencesStore store;
        EXPECT_TRUE(store.OpenFile(path_));
        // The error must name the file and say that it was moved, once each, so the damage isn't
        // reported twice.
        EXPECT_EQ(log->Count(LogLevel::Error, path_), 1);
        EXPECT_EQ(log->Count(LogLevel::Error, "moved it aside"), 1);

        const auto aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(ReadBytes(aside[0]) == original) << "the copy kept aside differs from the original";
        EXPECT_TRUE(store.Keys().empty());
        EXPECT_TRUE(store.SetInt("fresh", 5));
        store.Close();
        // A temporary store reads the value back from disk, which also shows that the replacement
        // is a sound file and wasn't kept in memory.
        EXPECT_EQ(PreferencesStore(path_).GetInt("fresh"), 5);
        // Still one: opening the fresh file again sets nothing more aside.
        EXPECT_EQ(AsideFiles().size(), 1u);
    }
}

TEST_F(PreferencesStoreTest, CreatesMissingFoldersAndRefusesNonFiles) {
    const std::string nested = (dir_ / "a" / "b" / "prefs.db").string();
    // The temporary store is gone at the end of the line, so the next line reads from the file.
    EXPECT_TRUE(PreferencesStore(nested).SetInt("k", 1));
    EXPECT_EQ(PreferencesStore(nested).GetInt("k"), 1);

    // A folder in the way is neither moved nor written into; the game runs on in memory.
    fs::create_directories(path_);
    ScopedLogCapture log;
    PreferencesStore store;
    // False here means that nothing will be saved, not that the store is unusable: writes and
    // reads below still work in memory.
    EXPECT_FALSE(store.OpenFile(path_));
    EXPECT_TRUE(fs::is_directory(path_));
    EXPECT_EQ(log->Count(LogLevel::Error, path_), 1);
    EXPECT_TRUE(store.SetInt("k", 2));
    EXPECT_EQ(store.GetInt("k"), 2);
}

TEST_F(PreferencesStoreTest, ProcessWideInstanceKeepsItsIdentityAcrossOpens) {
    // Taken before Open on purpose of the check: code holding this reference must see the newly
    // opened file, so Open has to reuse the object and not replace it.
    PreferencesStore& before = PreferencesStore::Instance();
    ASSERT_TRUE(PreferencesStore::Open(path_));
    PreferencesStore& after = PreferencesStore::Instance();
    EXPECT_EQ(&before, &after);
    EXPECT_EQ(after.Path(), path_);
    after.SetInt("RestorePurchased", 1);
    EXPECT_EQ(PreferencesStore(path_).GetInt("RestorePurchased"), 1);
    // Moves the shared instance off the file before TearDown deletes the folder. The new in-memory
    // database is empty, so the earlier key is gone.
    ASSERT_TRUE(PreferencesStore::Open(":memory:"));
    EXPECT_FALSE(after.HasKey("RestorePurchased"));
}

TEST_F(PreferencesStoreTest, ClosedStoreLogsAndGivesDefaults) {
    // Never opened, unlike a store whose open failed on a folder, so there isn't even an in-memory
    // database behind it.
    PreferencesStore store;
    ScopedLogCapture log;
    EXPECT_FALSE(store.SetInt("k", 1));
    EXPECT_EQ(store.GetInt("k", 4), 4);
    EXPECT_EQ(store.GetString("k", "d"), "d");
    PreferencesStore::Batch batch(store);
    EXPECT_FALSE(batch.Commit());
    // At least one error for each of the failed write, the two reads and the batch.
    EXPECT_GE(log->CountLevel(LogLevel::Error), 4);
}

}  // namespace
}  // namespace Engine

namespace Engine {
namespace {

// Adds nothing to the fixture; the separate name groups the failure tests while they share its
// folder and helpers.
class PreferencesStoreFailureTest : public PreferencesStoreTest {};

// Two games starting at once on a fresh folder: the one that loses the race to create the table must
// find it, not take the half-made file for someone else's and move it aside.
TEST_F(PreferencesStoreFailureTest, TwoStoresCreatingOneFileAtOnceBothOpenIt) {
    // Whether the two opens collide depends on timing, so the race is run 25 times, each on a new
    // file.
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        const std::string path = (dir_ / ("race" + std::to_string(round) + ".db")).string();
        std::atomic<int> ready{0};
        // Each thread writes just its own element and the results are read after both joins, so no
        // lock is needed.
        bool opened[2] = {};
        auto open = [&](int i) {
            // A small starting gate: each thread counts itself in and spins until both are there,
            // so the two opens begin almost together.
            ++ready;
            while (ready < 2) {
            }
            PreferencesStore store;
            opened[i] = store.OpenFile(path) && store.SetInt("by" + std::to_string(i), i);
        };
        std::thread a(open, 0), b(open, 1);
        a.join();
        b.join();
        EXPECT_TRUE(opened[0] && opened[1]);
        // A third store finds both keys, so both threads wrote to the same file and neither went
        // on in memory.
        PreferencesStore store(path);
        EXPECT_TRUE(store.HasKey("by0") && store.HasKey("by1"));
    }
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << e.path();
}

// Only a file SQLite reports malformed is damage. A file locked by another process, or one that
// can't be read, stays where it is, byte for byte.
TEST_F(PreferencesStoreFailureTest, ALockedFileIsNeverMovedAside) {
    {
        // The block closes this store, so that the raw connection can take its exclusive lock.
        PreferencesStore store(path_);
        store.SetString("SaveDatas", "progress");
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // The open transaction holds the lock until the ROLLBACK below, which also drops the inserted
    // row.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                                  "INSERT INTO prefs VALUES ('held', 0, 1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        ScopedLogCapture log;
        PreferencesStore store;
        // The lock won't go away during this test, so the store should give up after 50 ms.
        store.SetBusyTimeout(50);
        EXPECT_FALSE(store.OpenFile(path_));
        // A caller can tell a busy file from a broken one by this flag, since OpenFile returns
        // false for both.
        EXPECT_FALSE(store.OpenFoundDamage());
        EXPECT_EQ(log->Count(LogLevel::Error, "left as it is"), 1);
        EXPECT_EQ(log->Count(LogLevel::Error, "moved it aside"), 0);
        EXPECT_TRUE(AsideFiles().empty());
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(PreferencesStore(path_).GetString("SaveDatas"), "progress");
}

// Past the file-size limit a write fails like a full disk: the call says so, what was stored stays,
// nothing is moved aside, and the next write once there is room succeeds.
TEST_F(PreferencesStoreFailureTest, AWriteOverTheFileSizeLimitFailsAndTheStoreGoesOn) {
    PreferencesStore store(path_);
    // Stored before the limit applies, so there is a value the failed write could lose.
    ASSERT_TRUE(store.SetString("SaveDatas", "before"));
    KerfuzzTest::FileSizeLimit limit(64 * 1024);
    ASSERT_TRUE(limit.Active());
    {
        ScopedLogCapture log;
        // The value is eight times the 64 KB limit, so it can't fit however the database lays it
        // out.
        EXPECT_FALSE(store.SetString("SaveDatas", std::string(512 * 1024, 'x')));
        EXPECT_GE(log->Count(LogLevel::Error, "can't write key SaveDatas"), 1);
    }
    // Lifted before the store is used again; the same open store must recover without being
    // reopened.
    limit.Lift();
    EXPECT_EQ(store.GetString("SaveDatas"), "before");
    EXPECT_TRUE(store.SetString("SaveDatas", "after"));
    store.Close();
    EXPECT_TRUE(AsideFiles().empty());
    EXPECT_EQ(PreferencesStore(path_).GetString("SaveDatas"), "after");
}

// Tools that only look open the file read-only: a damaged file is reported and left exactly as it
// was, with no journal files made beside it.
TEST_F(PreferencesStoreFailureTest, ReadOnlyOpeningReportsDamageAndChangesNothing) {
    {
        PreferencesStore store(path_);
        store.SetInt("level_0_temp", 3);
    }
    {
        // The reader lives in its own block so the file is closed before it is overwritten with
        // garbage.
        PreferencesStore reader;
        ASSERT_TRUE(reader.OpenFile(path_, PreferencesStore::OpenMode::ReadOnly));
        EXPECT_EQ(reader.GetInt("level_0_temp"), 3);
        EXPECT_FALSE(reader.SetInt("level_0_temp", 4));
    }
    const std::string garbage = std::string(5000, '\x33') + "no database here";
    WriteBytes(path_, garbage);
    // Counts all entries in the folder, so a journal or a copy set aside by the opens below would
    // change the number.
    const auto before = std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
    // Both modes report the damage but leave repair to others. Unlike the default mode, they don't
    // fall back to an empty store, so IsOpen stays false.
    for (const auto mode : {PreferencesStore::OpenMode::ReadOnly, PreferencesStore::OpenMode::NoRepair}) {
        PreferencesStore store;
        EXPECT_FALSE(store.OpenFile(path_, mode));
        EXPECT_TRUE(store.OpenFoundDamage());
        EXPECT_FALSE(store.IsOpen());
    }
    EXPECT_EQ(ReadBytes(path_), garbage);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), before);

    PreferencesStore none;
    // Opening read-only must not create the file it was asked to look at.
    EXPECT_FALSE(none.OpenFile((dir_ / "absent.db").string(), PreferencesStore::OpenMode::ReadOnly));
    EXPECT_FALSE(fs::exists(dir_ / "absent.db"));
}

TEST_F(PreferencesStoreFailureTest, ReadingTellsMissingFromOtherTypesAndCopiesKeepTheStoredForm) {
    PreferencesStore store(path_);
    store.SetString("text", "doc");
    store.SetInt("number", 7);
    // Planted with SQL because the setters used here write integers, floats and strings, not
    // blobs.
    RunSql(path_, "INSERT INTO prefs VALUES ('blob', 2, x'00ff10')");
    std::string out = "untouched";
    EXPECT_EQ(store.ReadString("text", out), PreferencesStore::ReadStatus::Found);
    EXPECT_EQ(out, "doc");
    // Reset so that one check after the three failing reads shows that none of them wrote to it.
    out = "untouched";
    EXPECT_EQ(store.ReadString("absent", out), PreferencesStore::ReadStatus::Missing);
    EXPECT_EQ(store.ReadString("number", out), PreferencesStore::ReadStatus::OtherType);
    EXPECT_EQ(store.ReadString("blob", out), PreferencesStore::ReadStatus::OtherType);
    EXPECT_EQ(out, "untouched");

    EXPECT_TRUE(store.CopyKey("blob", "blob.copy"));
    // The target held a string before; the copy must bring the type along, or GetInt would return
    // its default.
    EXPECT_TRUE(store.CopyKey("number", "text"));  // replaces, type and all
    EXPECT_EQ(store.GetInt("text"), 7);
    // Copying a missing key fails and must not leave an empty target behind.
    EXPECT_FALSE(store.CopyKey("absent", "x"));
    EXPECT_FALSE(store.HasKey("x"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    // Looks at the raw column to show that the copy is still a blob with the same bytes. Its first
    // byte is zero, so a copy made through a C string would have come out empty.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT typeof(value), hex(value) FROM prefs WHERE key = 'blob.copy'", -1, &q, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), "blob");
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 1)), "00FF10");
    // Finalized first, because sqlite3_close refuses to close a connection that still has a
    // statement.
    sqlite3_finalize(q);
    sqlite3_close(db);
}

}  // namespace
}  // namespace Engine
