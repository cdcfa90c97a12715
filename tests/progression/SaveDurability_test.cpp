// A save is one transaction: a child process saves in a loop and is killed at random moments; each
// time both documents must read back whole and equal to one state that was saved.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/io/PreferencesStore.h"
#include "monetisation/AnalyticSaveData.h"
#include "progression/EconomySaveData.h"
#include "progression/SaveManager.h"
#include "progression/SettingSaveDate.h"

namespace Kerfuzz::Save {
namespace {

constexpr const char* kChildDatabase = "KERFUZZ_SAVE_LOOP_DB";
constexpr const char* kChildProgressFd = "KERFUZZ_SAVE_LOOP_FD";  // the child reports saves here

// State number n, spread over both documents and with a size that changes from save to save, so a
// torn or half-applied write can't pass for a whole one.
void ApplyState(SaveManager& saves, int32_t n) {
    saves.GetSaveData<EconomySaveData>()->SetSoftMoney(n);
    saves.GetSaveData<EconomySaveData>()->SetHardMoney(n * 3);
    saves.GetSaveData<AnalyticSaveData>()->LastLevelName =
        std::string(static_cast<size_t>(100 + (n * 7919) % 20000), static_cast<char>('a' + n % 26));
    saves.GetSaveData<SettingSaveDate>()->LanguageCode = "state-" + std::to_string(n);
}

// The documents a save of state n writes.
std::pair<std::string, std::string> DocumentsOf(int32_t n) {
    Engine::PreferencesStore store(":memory:");
    SaveManager saves;
    saves.SetPreferencesStore(store);
    saves.Initialize();
    ApplyState(saves, n);
    saves.ForceSave();
    return {store.GetString(SaveManager::SAVE_KEY), store.GetString(SaveManager::LOCAL_SAVE_KEY)};
}

// Run only as the child of the test below.
TEST(SaveDurability, DISABLED_ChildSavesInALoop) {
    const char* path = std::getenv(kChildDatabase);
    const char* progress = std::getenv(kChildProgressFd);
    if (!path || !progress) GTEST_SKIP() << "started by KilledWhileSavingLeavesAWholeState";
    const int fd = std::atoi(progress);
    Engine::PreferencesStore store(path);
    SaveManager saves;
    saves.SetPreferencesStore(store);
    saves.Initialize();
    for (int32_t n = saves.GetSaveData<EconomySaveData>()->SoftMoney() + 1;; ++n) {
        ApplyState(saves, n);
        saves.ForceSave();
        if (n % 8 == 1) {
            const char ready = '+';
            if (write(fd, &ready, 1) < 0) return;
        }
    }
}

bool WaitForProgress(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char c;
    return read(fd, &c, 1) == 1;
}

TEST(SaveDurability, KilledWhileSavingLeavesAWholeState) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kerfuzz_save_kill_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string database = (dir / "prefs.db").string();
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);

    std::mt19937 random(20240601);
    int32_t last = 0;
    int advanced = 0;
    constexpr int kKills = 30;
    for (int kill_ = 0; kill_ < kKills; ++kill_) {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(out[0]);
            if (const int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, STDOUT_FILENO);
            setenv(kChildDatabase, database.c_str(), 1);
            setenv(kChildProgressFd, std::to_string(out[1]).c_str(), 1);
            execl(self, self, "--gtest_also_run_disabled_tests", "--gtest_filter=SaveDurability.DISABLED_ChildSavesInALoop",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        const bool started = WaitForProgress(out[0], 20000);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 25000)(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(out[0]);
        ASSERT_TRUE(started) << "the saving child never got going";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own";

        Engine::PreferencesStore store(database);
        SaveManager saves;
        saves.SetPreferencesStore(store);
        Engine::ScopedLogCapture log;
        saves.Initialize();
        EXPECT_EQ(log->CountLevel(Engine::LogLevel::Error) + log->CountLevel(Engine::LogLevel::Warning), 0) << "kill " << kill_;
        const int32_t n = saves.GetSaveData<EconomySaveData>()->SoftMoney();
        ASSERT_GE(n, last) << "an older state came back after kill " << kill_;
        advanced += n > last;
        last = n;
        const auto [main, local] = DocumentsOf(n);
        ASSERT_EQ(store.GetString(SaveManager::SAVE_KEY), main) << "kill " << kill_ << ", state " << n;
        ASSERT_EQ(store.GetString(SaveManager::LOCAL_SAVE_KEY), local) << "kill " << kill_ << ", state " << n;
    }
    EXPECT_GE(advanced, kKills - 2);  // the children really saved between the kills
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Kerfuzz::Save
