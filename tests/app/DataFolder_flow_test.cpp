// The data folder as the binary uses it: one game per folder, folders it can't use, the prefs
// subcommand on damaged stores and out-of-range numbers, and stopping on a signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackServices.h"

// POSIX leaves it to the program to declare this. Spawn passes it on so that the child runs in the
// test's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;


// A `code` of -1 means the process never started or was ended by a signal, so a crash can't pass
// for an expected exit code of 1 or 2.
struct Result {
    int code = -1;
    std::string out;
};

// A file that can't be opened reads as an empty string, which lets a caller poll a log before it
// exists. Binary mode keeps the bytes exact for the before-and-after comparisons.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Starts the binary with `args` (plus the loopback services when `plays`), its output into `log`.
pid_t Spawn(std::vector<std::string> args, const fs::path& log, bool plays) {
    if (plays) args.insert(args.end(), KerfuzzTest::LoopbackServiceArgs().begin(), KerfuzzTest::LoopbackServiceArgs().end());
    // These pointers lead into `binary` and `args`, so both must stay alive and unchanged until
    // posix_spawn returns.
    std::vector<char*> argv;
    std::string binary = KERFUZZ_BINARY;
    argv.push_back(binary.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The order matters: stdout is opened on the log first, then stderr is made a duplicate of it.
    // Sharing one open file means sharing one offset, so the two streams don't overwrite each
    // other.
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    // posix_spawn returns an error number and leaves `pid` unspecified on failure, so -1 is put
    // back for callers to test.
    if (posix_spawn(&pid, binary.c_str(), &files, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

class DataFolderTest : public ::testing::Test {
protected:
    // The test name and process id keep test processes running side by side apart. Removing the
    // folder first matters because ids are reused and an aborted run skips TearDown.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("kerfuzz_folder_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Waits for the process to end before reading its log, so the output is complete. The counter
    // gives each run its own file (run0.txt, run1.txt and so on) inside `dir_`, which a test
    // listing that folder has to allow for.
    Result Run(const std::vector<std::string>& args, bool plays = false) {
        const fs::path log = dir_ / ("run" + std::to_string(runs_++) + ".txt");
        Result r;
        const pid_t pid = Spawn(args, log, plays);
        if (pid < 0) return r;
        int status = 0;
        waitpid(pid, &status, 0);
        r.code = ExitCode(status);
        r.out = ReadAll(log);
        return r;
    }
    Result Prefs(const fs::path& data, std::vector<std::string> args) {
        // Global options go in front: {"get", "answer"} becomes --data-dir <data> prefs get
        // answer.
        args.insert(args.begin(), {"--data-dir", data.string(), "prefs"});
        return Run(args);
    }

    fs::path dir_;
    int runs_ = 0;
};

TEST_F(DataFolderTest, AFolderThatCantHoldTheDataStopsTheStartNamingIt) {
    std::ofstream(dir_ / "a-file") << "not a folder";
    // Three different obstacles: a plain file, a folder that refuses new entries, and a path whose
    // parent doesn't exist.
    const std::string cases[] = {(dir_ / "a-file").string(), "/proc", (dir_ / "missing" / "data").string()};
    for (const std::string& folder : cases) {
        SCOPED_TRACE(folder);
        const Result r = Run({"--headless", "--frames", "2", "--data-dir", folder}, true);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find("'" + folder + "'"), std::string::npos) << r.out;
    }
    // The refusal must leave no trace: the missing parent isn't created and the file in the way
    // keeps its text.
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
    EXPECT_EQ(ReadAll(dir_ / "a-file"), "not a folder");
}

// A second game on a folder in use is turned away and touches nothing; the prefs tool may look but
// not change keys; the first game stops cleanly on SIGTERM or SIGINT, saving first.
TEST_F(DataFolderTest, OneGamePerFolderAndASignalSavesAndQuits) {
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        const fs::path data = dir_ / ("data" + std::to_string(sig));
        const fs::path firstLog = dir_ / ("first" + std::to_string(sig) + ".txt");
        const pid_t first = Spawn({"--headless", "--realtime", "--data-dir", data.string()}, firstLog, true);
        // This also protects the kill below, since a pid of -1 would address every process the
        // user may signal.
        ASSERT_GT(first, 0);
        // Running: the menu is up and the records were read.
        const auto started = std::chrono::steady_clock::now();
        while (ReadAll(firstLog).find("SaveManager initialized") == std::string::npos &&
               std::chrono::steady_clock::now() - started < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_NE(ReadAll(firstLog).find("SaveManager initialized"), std::string::npos) << ReadAll(firstLog);
        // Taken after the pause so that start-up writes don't show up as a difference when the
        // store is compared again below.
        const std::string before = ReadAll(data / "prefs.db");

        // The frame limit ends this run by itself should it be let in, so Run's wait can't hang on
        // a second game.
        const Result second = Run({"--headless", "--frames", "30", "--data-dir", data.string()}, true);
        EXPECT_EQ(second.code, 1) << second.out;
        EXPECT_NE(second.out.find("'" + data.string() + "' is in use by another kerfuzz (process " +
                                  std::to_string(first) + ")"),
                  std::string::npos)
            << second.out;
        const Result set = Prefs(data, {"set", "level_0_temp", "5"});
        EXPECT_EQ(set.code, 1);
        EXPECT_NE(set.out.find("in use"), std::string::npos) << set.out;
        EXPECT_EQ(Prefs(data, {"dump"}).code, 0);
        // A store that is merely in use must not be treated as damaged, so nothing with "corrupt"
        // in its name may turn up.
        for (const auto& e : fs::directory_iterator(data))
            EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
        EXPECT_EQ(ReadAll(data / "prefs.db"), before);

        ASSERT_EQ(kill(first, sig), 0);
        const auto asked = std::chrono::steady_clock::now();
        int status = 0;
        ASSERT_EQ(waitpid(first, &status, 0), first);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
        // 0 shows that the game handled the signal and left by itself; the signal's default action
        // would give -1 here.
        EXPECT_EQ(ExitCode(status), 0) << ReadAll(firstLog);
        EXPECT_LT(seconds, 1.0);
        const std::string log = ReadAll(firstLog);
        EXPECT_NE(log.find("Stopping on signal " + std::to_string(sig) + ": saving and quitting"), std::string::npos)
            << log;
        EXPECT_NE(log.find("Bye"), std::string::npos);
        EXPECT_NE(Prefs(data, {"get", "SaveDatas"}).out.find("EconomySaveData"), std::string::npos);
        // Released: the folder can be used again.
        EXPECT_EQ(Prefs(data, {"set", "level_0_temp", "5"}).code, 0);
    }
}

TEST_F(DataFolderTest, PrefsRefusesNumbersOutOfRangeAndKeepsTheOldValue) {
    EXPECT_EQ(Prefs(dir_, {"set", "answer", "42"}).code, 0);
    EXPECT_EQ(Prefs(dir_, {"set", "volume", "0.5"}).code, 0);
    struct Case {
        const char* key;
        const char* value;
    };
    // 2147483648 is one past the largest 32-bit int, and 1e39 is beyond a float's range of about
    // 3.4e38. "fresh" has no stored value, so its refusals must also not create the key.
    for (const Case& c : {Case{"answer", "2147483648"}, Case{"answer", "-99999999999"}, Case{"volume", "1e39"},
                          Case{"fresh", "2147483648"}, Case{"fresh", "-1e40"}}) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        const Result r = Prefs(dir_, {"set", c.key, c.value});
        // Bad numbers give 2, apart from the 1 used for a folder in use, a damaged store or an
        // absent key.
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.out.find("out of range"), std::string::npos) << r.out;
    }
    EXPECT_EQ(Prefs(dir_, {"get", "answer"}).out, "42\n");
    EXPECT_EQ(Prefs(dir_, {"get", "volume"}).out, "0.5\n");
    EXPECT_EQ(Prefs(dir_, {"get", "fresh"}).code, 1);
    // The lowest 32-bit int is still in range, so the check must not cut off the limit itself.
    EXPECT_EQ(Prefs(dir_, {"set", "answer", "-2147483648"}).code, 0);
    EXPECT_EQ(Prefs(dir_, {"get", "answer"}).out, "-2147483648\n");
}

TEST_F(DataFolderTest, PrefsOnADamagedStoreSaysSoAndChangesNothing) {
    const std::string garbage = std::string(6000, '\x41') + " not a database";
    std::ofstream(dir_ / "prefs.db", std::ios::binary) << garbage;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"dump"}, {"get", "SaveDatas"}, {"set", "answer", "1"}, {"delete", "answer"}}) {
        SCOPED_TRACE(args.front());
        const Result r = Prefs(dir_, args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.out.find("damaged"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find((dir_ / "prefs.db").string()), std::string::npos) << r.out;
    }
    // Compared byte for byte after all four subcommands, the writing ones included.
    EXPECT_EQ(ReadAll(dir_ / "prefs.db"), garbage);
    for (const auto& e : fs::directory_iterator(dir_)) {
        const std::string name = e.path().filename().string();
        // Only the store, the lock file and Run's own logs may be there, so a backup or side file
        // fails the test. rfind at position 0 is a "starts with" check.
        EXPECT_TRUE(name == "prefs.db" || name == "kerfuzz.lock" || name.rfind("run", 0) == 0) << name;
    }
}

}  // namespace
