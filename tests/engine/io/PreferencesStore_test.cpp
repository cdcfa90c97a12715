#include "engine/io/PreferencesStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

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
    EXPECT_TRUE(store.SetString("SaveDatas", "{\n  \"a\": \"\\u00e9\"\n}"));
    EXPECT_TRUE(store.SetString("empty", ""));
    // Keys come from outside; they are data, never SQL.
    const std::string hostile = "x'); DROP TABLE prefs; --";
    EXPECT_TRUE(store.SetInt(hostile, 7));

    EXPECT_EQ(store.GetInt("level_3_temp", 1), -42);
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
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[0].key, "SaveDatas");
    EXPECT_EQ(keys[2].key, "level_3_temp");
    EXPECT_EQ(keys[2].type, PreferencesStore::ValueType::Int);
    EXPECT_EQ(keys[2].value, "-42");
    EXPECT_EQ(keys[4].key, hostile);

    EXPECT_TRUE(store.DeleteKey("level_3_temp"));
    EXPECT_FALSE(store.HasKey("level_3_temp"));
    EXPECT_TRUE(store.DeleteKey("never-there"));
    EXPECT_TRUE(store.DeleteAll());
    EXPECT_TRUE(store.Keys().empty());
}

TEST_F(PreferencesStoreTest, FloatsDumpAsTheirShortestText) {
    PreferencesStore store(path_);
    store.SetFloat("f", 0.1f);
    ASSERT_EQ(store.Keys().size(), 1u);
    EXPECT_EQ(store.Keys()[0].type, PreferencesStore::ValueType::Float);
    EXPECT_EQ(store.Keys()[0].value, "0.1");
}

TEST_F(PreferencesStoreTest, EachWriteIsOnDiskWhenItReturns) {
    PreferencesStore writer(path_);
    PreferencesStore reader(path_);
    writer.SetString("LocalSaveDatas", "doc-1");
    EXPECT_EQ(reader.GetString("LocalSaveDatas"), "doc-1");
    writer.DeleteKey("LocalSaveDatas");
    EXPECT_FALSE(reader.HasKey("LocalSaveDatas"));

    // A process that dies right after its write, without closing anything, has still saved it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PreferencesStore store(path_);
        const bool ok = store.SetInt("GDPR_Accepted", 1) && store.SetString("SaveDatas", "doc-2");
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
    EXPECT_EQ(store.GetString("SaveDatas"), "new-main");
    EXPECT_EQ(other.GetString("SaveDatas"), "new-main");

    {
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
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
    };
    const Case cases[] = {
        {"garbage bytes", [](const std::string& p) { WriteBytes(p, std::string(3000, '\x5a') + "not a database"); }},
        {"wrong columns", [](const std::string& p) { RunSql(p, "CREATE TABLE prefs (a, b)"); }},
        {"another database", [](const std::string& p) { RunSql(p, "CREATE TABLE scores (name TEXT, points INT)"); }},
        {"damaged page",
         [](const std::string& p) {
             {
                 PreferencesStore store(p);
                 for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(300, 'v'));
             }
             // Scribble over an interior b-tree page of the closed (checkpointed) file.
             std::string bytes = ReadBytes(p);
             ASSERT_GT(bytes.size(), 8 * 4096u);
             for (size_t i = 3 * 4096; i < 5 * 4096; ++i) bytes[i] = static_cast<char>(i * 7);
             WriteBytes(p, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.make(path_);
        const std::string original = ReadBytes(path_);

        ScopedLogCapture log;
        PreferencesStore store;
        EXPECT_TRUE(store.OpenFile(path_));
        EXPECT_EQ(log->Count(LogLevel::Error, path_), 1);
        EXPECT_EQ(log->Count(LogLevel::Error, "moved it aside"), 1);

        const auto aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(ReadBytes(aside[0]) == original) << "the copy kept aside differs from the original";
        EXPECT_TRUE(store.Keys().empty());
        EXPECT_TRUE(store.SetInt("fresh", 5));
        store.Close();
        EXPECT_EQ(PreferencesStore(path_).GetInt("fresh"), 5);
        EXPECT_EQ(AsideFiles().size(), 1u);
    }
}

TEST_F(PreferencesStoreTest, CreatesMissingFoldersAndRefusesNonFiles) {
    const std::string nested = (dir_ / "a" / "b" / "prefs.db").string();
    EXPECT_TRUE(PreferencesStore(nested).SetInt("k", 1));
    EXPECT_EQ(PreferencesStore(nested).GetInt("k"), 1);

    // A folder in the way is neither moved nor written into; the game runs on in memory.
    fs::create_directories(path_);
    ScopedLogCapture log;
    PreferencesStore store;
    EXPECT_FALSE(store.OpenFile(path_));
    EXPECT_TRUE(fs::is_directory(path_));
    EXPECT_EQ(log->Count(LogLevel::Error, path_), 1);
    EXPECT_TRUE(store.SetInt("k", 2));
    EXPECT_EQ(store.GetInt("k"), 2);
}

TEST_F(PreferencesStoreTest, ProcessWideInstanceKeepsItsIdentityAcrossOpens) {
    PreferencesStore& before = PreferencesStore::Instance();
    ASSERT_TRUE(PreferencesStore::Open(path_));
    PreferencesStore& after = PreferencesStore::Instance();
    EXPECT_EQ(&before, &after);
    EXPECT_EQ(after.Path(), path_);
    after.SetInt("RestorePurchased", 1);
    EXPECT_EQ(PreferencesStore(path_).GetInt("RestorePurchased"), 1);
    ASSERT_TRUE(PreferencesStore::Open(":memory:"));
    EXPECT_FALSE(after.HasKey("RestorePurchased"));
}

TEST_F(PreferencesStoreTest, ClosedStoreLogsAndGivesDefaults) {
    PreferencesStore store;
    ScopedLogCapture log;
    EXPECT_FALSE(store.SetInt("k", 1));
    EXPECT_EQ(store.GetInt("k", 4), 4);
    EXPECT_EQ(store.GetString("k", "d"), "d");
    PreferencesStore::Batch batch(store);
    EXPECT_FALSE(batch.Commit());
    EXPECT_GE(log->CountLevel(LogLevel::Error), 4);
}

}  // namespace
}  // namespace Engine
