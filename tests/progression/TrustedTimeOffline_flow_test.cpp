// Without network the trusted time becomes valid from the uptime reference after both web services
// have used their attempts (3 x 3 s each), and frames keep coming at full rate all the while.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "core/Configs.h"
#include "core/EventManager.h"
#include "engine/core/Loop.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/io/PreferencesStore.h"
#include "engine/routines/Routines.h"
#include "progression/DateTimeSaveData.h"
#include "progression/SaveManager.h"
#include "progression/TimeManager.h"
#include "progression/TimeSystemUnasleep.h"

namespace Kerfuzz::TimeUtils {
namespace {

using Clock = std::chrono::steady_clock;

// A port that accepts connections and never answers: every request runs into its time-out.
class SilentServer {
public:
    SilentServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(fd_, 64);
        socklen_t length = sizeof(address);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { close(fd_); }
    std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(TrustedTimeOfflineFlow, TheUptimeReferenceServesWithinTwentySecondsWhileFramesKeepComing) {
    const double bootNow = TimeSystemUnasleep::ReadBootClock();
    ASSERT_GT(bootNow, 0);
    SilentServer silent;
    const auto servers = Configs::UrlTimeServers;
    Configs::SetUrlTimeServers(silent.Url("/api/timezone/Etc/UTC"), silent.Url("/api/json/utc/now"));
    Engine::PreferencesStore::Open(":memory:");

    Engine::Container c;
    c.BindSingle<EventManager>();
    c.BindSingle<Save::SaveManager>();
    c.BindSingle<TimeManager>();
    // The last online time, stored 100 s of uptime ago.
    const Engine::DateTime reference(2030, 1, 1, 0, 0, 0, Engine::DateTimeKind::Utc);
    {
        Save::SaveManager saves;
        saves.Initialize();
        saves.GetSaveData<Save::DateTimeSaveData>()->GetDateTimeDatas =
            std::map<std::string, Save::DateTimeUnasleepData>{{"TimeSystemUnasleep", {reference, bootNow - 100}}};
        saves.ForceSave();
    }
    const auto start = Clock::now();
    c.Build();
    auto& time = c.Resolve<TimeManager>();

    constexpr double kFrame = 1.0 / 60;
    int frames = 0;
    double slowest = 0;
    auto next = start;
    while (!time.IsTimeValidate() && Clock::now() - start < std::chrono::seconds(30)) {
        const auto before = Clock::now();
        Engine::Loop::RunFrame(static_cast<float>(kFrame));
        slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - before).count());
        ++frames;
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    const double waited = std::chrono::duration<double>(Clock::now() - start).count();
    ASSERT_TRUE(time.IsTimeValidate());
    EXPECT_FALSE(time.IsTimeOnline());
    EXPECT_GE(waited, 17.5);  // 3 attempts of 3 s on each service
    EXPECT_LE(waited, 21.0);
    // Bounds with room for a busy (or sanitised) machine, still far below one 3-second attempt.
    EXPECT_GE(frames, static_cast<int>(waited * 60 * 0.75)) << "frames stalled while waiting";
    EXPECT_LT(slowest, 0.25) << "a frame waited on the network";
    const double sinceReference = (time.GetDateTime() - reference).TotalSeconds();
    EXPECT_NEAR(sinceReference, 100 + waited, 1.0);

    Engine::Routines::Clear();
    Engine::Loop::Reset();
    Engine::Time::Reset();
    Configs::UrlTimeServers = servers;
}

}  // namespace
}  // namespace Kerfuzz::TimeUtils
