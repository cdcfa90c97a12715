// The trusted time: the web time sources against a loopback server, the uptime and device-clock
// fallbacks, the stored reference, the per-frame clock and the refresh on the menu scene; timers
// and the text form of durations.
#include <gtest/gtest.h>

#include <chrono>
#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/Configs.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/io/PreferencesStore.h"
#include "engine/localization/LocalizationManager.h"
#include "engine/routines/Routines.h"
#include "progression/DateTimeSaveData.h"
#include "progression/SaveManager.h"
#include "progression/TimeManager.h"
#include "progression/TimeOnline.h"
#include "progression/TimeUtils.h"
#include "progression/Timer.h"
#include "ui/LocalizationWrapper.h"

namespace Kerfuzz::TimeUtils {
namespace {

using Engine::DateTime;
using Engine::DateTimeKind;
using Engine::LogLevel;

// The moment that most of the valid answers below stand for, and the base for the expected times.
const DateTime kNoon(2025, 6, 1, 12, 0, 0, DateTimeKind::Utc);

// Answers as the public time services do, and some they shouldn't give.
class TimeServer {
public:
    TimeServer() {
        // Paths map to a status and a body. "/offset" says 15:00 at +03:00, which is 12:00 UTC.
        // The year paths lie on both sides of the accepted limits. "/garbage" has 6 + 10240 + 7 =
        // 10253 bytes, and the padding of "/huge" alone is 102400.
        const std::map<std::string, std::pair<int, std::string>> answers = {
            {"/api/timezone/Etc/UTC", {200, R"({"abbreviation":"UTC","utc_datetime":"2025-06-01T12:00:00.5+00:00","unixtime":1748779200})"}},
            {"/api/json/utc/now", {200, R"({"$id":"1","currentDateTime":"2025-06-01T12:00Z","utcOffset":"00:00:00"})"}},
            {"/offset", {200, R"({"utc_datetime":"2025-06-01T15:00:00+03:00"})"}},
            {"/error", {200, R"({"error":"unknown location","utc_datetime":"2025-06-01T12:00:00Z"})"}},
            {"/notjson", {200, "<html>busy</html>"}},
            {"/empty", {200, ""}},
            {"/status500", {500, R"({"utc_datetime":"2025-06-01T12:00:00Z"})"}},
            {"/nodate", {200, R"({"utc_datetime":"","currentDateTime":null})"}},
            {"/baddate", {200, R"({"utc_datetime":"yesterday"})"}},
            {"/y1999", {200, R"({"utc_datetime":"1999-12-31T23:59:59Z"})"}},
            {"/y2000", {200, R"({"utc_datetime":"2000-01-01T00:00:00Z"})"}},
            {"/y2200", {200, R"({"utc_datetime":"2200-12-31T23:59:59Z"})"}},
            {"/y2201", {200, R"({"utc_datetime":"2201-01-01T00:00:00Z"})"}},
            {"/y9999", {200, R"({"utc_datetime":"9999-12-31T23:59:59Z"})"}},
            {"/garbage", {200, "<html>" + std::string(10 * 1024, 'g') + "</html>"}},
            {"/huge", {200, R"({"utc_datetime":"2025-06-01T12:00:00Z","padding":")" + std::string(100 * 1024, 'p') + "\"}"}},
        };
        // The handlers outlive this constructor, and with it the local map, so they capture the
        // path and the answer by copy.
        for (const auto& [path, answer] : answers)
            server_.Get(path, [this, path, answer](const httplib::Request&, httplib::Response& res) {
                {
                    // Handlers run on the server's threads while the test thread reads the counts
                    // through Hits(), so both sides take the lock.
                    std::lock_guard lock(mutex_);
                    ++hits_[path];
                }
                res.status = answer.first;
                res.set_content(answer.second, "application/json");
            });
        server_.set_keep_alive_max_count(1);  // one answer per connection: idle ones would hold server threads
        // The system picks a free port. Binding happens here, before the thread starts, so that
        // Url() has the port as soon as the constructor is done.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before the listen loop has begun would be missed and leave join() waiting forever.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TimeServer() {
        // Ends the listen loop, without which join() would never return. The thread must be joined
        // before its member is destroyed, or the program would be terminated.
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int Hits(const std::string& path) {
        std::lock_guard lock(mutex_);
        // A path not asked for yet gets an entry of 0, so tests can take a count before the first
        // request. This insertion is why the method can't be const.
        return hits_[path];
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::map<std::string, int> hits_;
};

// Nothing listens on port 1 of the loopback: connections are refused at once.
const std::string kNoServer = "http://127.0.0.1:1/api/timezone/Etc/UTC";

class TimeServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::PreferencesStore::Open(":memory:");
        // The addresses are global configuration that Start() overwrites, so they are kept here
        // and put back in TearDown().
        saved_ = Configs::UrlTimeServers;
    }
    void TearDown() override {
        // The time service goes before the container that it was injected from. The engine's
        // global state is reset after both, so that no scene, routine or clock value reaches the
        // next test.
        time_.reset();
        container_.reset();
        Configs::UrlTimeServers = saved_;
        Engine::SceneManager::Reset();
        Engine::Routines::Clear();
        Engine::Loop::Reset();
        Engine::Time::Reset();
    }

    // Services with the time service built by hand, so the uptime reader can be set first.
    void Start(const std::string& first, const std::string& second, std::function<double()> uptime) {
        Configs::SetUrlTimeServers(first, second);
        // On a second Start() the old time service must be gone before its container is replaced
        // in the next line.
        time_.reset();
        container_ = std::make_unique<Engine::Container>();
        container_->BindSingle<EventManager>();
        container_->BindSingle<Save::SaveManager>();
        container_->Build();
        bus_ = &container_->Resolve<EventManager>();
        // Subscribed before the time service is initialized, so an event sent as early as
        // Initialize() is counted too.
        bus_->Subscribe<Event::DateTimeSettingEvent>(this, [this] { ++settings_; });
        time_ = std::make_unique<TimeManager>();
        time_->Inject(*container_);
        // Set between Inject() and Initialize(), so the service has the test's uptime from its
        // start and not that of the machine.
        time_->SetUptimeReader(std::move(uptime));
        time_->Initialize();
    }
    // Frames until the time is valid, bounded by wall time: the answers arrive over real sockets,
    // and on a busy machine a fixed number of empty frames can pass before the first one.
    bool WaitValid(double seconds = 30) {
        const auto start = std::chrono::steady_clock::now();
        while (!time_->IsTimeValidate()) {
            // Gives up after the time limit, so that a missing answer fails the caller's assertion
            // and doesn't hang the test run.
            if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(seconds)) return false;
            Engine::Loop::RunFrame(1.0f / 60);
            // A short pause hands the processor to the server's threads, which have to run for an
            // answer to come.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    // Needs an earlier Start(), because it writes through the save service of that container. The
    // next Start() then finds the reference as if an earlier session had left it.
    void StoreReference(DateTime time, double uptime) {
        Engine::PreferencesStore store(":memory:");
        auto* saves = &container_->Resolve<Save::SaveManager>();
        saves->GetSaveData<Save::DateTimeSaveData>()->GetDateTimeDatas =
            std::map<std::string, Save::DateTimeUnasleepData>{{"TimeSystemUnasleep", {time, uptime}}};
        saves->ForceSave();
    }
    std::optional<Save::DateTimeUnasleepData> StoredReference() {
        // A new save service reads the store itself, so the result shows what was really saved and
        // not what the running service holds in memory.
        Save::SaveManager fresh;
        fresh.Initialize();
        const auto& datas = fresh.GetSaveData<Save::DateTimeSaveData>()->GetDateTimeDatas;
        // No map at all and a map without this entry both count as no reference.
        if (!datas || !datas->contains("TimeSystemUnasleep")) return std::nullopt;
        return datas->at("TimeSystemUnasleep");
    }

    TimeServer server_;
    std::array<std::string, 2> saved_;
    std::unique_ptr<Engine::Container> container_;
    std::unique_ptr<TimeManager> time_;
    EventManager* bus_ = nullptr;
    int settings_ = 0;
};

TEST_F(TimeServiceTest, AWebSourceReadsTheAnswerOrFails) {
    struct Case {
        std::string url;
        std::optional<DateTime> time;  // none: fails
        int requests;
        std::string log;  // each of the `requests` attempts (or the one answer) logs this error
        int logs;
    };
    // Only a failed transfer is tried again: "/status500" takes three requests, an unreadable
    // answer just one. The year limits are inclusive, so the first second of 2000 and the last of
    // 2200 pass. For "/garbage" the log keeps 512 characters, "<html>" and 506 times g.
    const std::vector<Case> cases = {
        {server_.Url("/api/timezone/Etc/UTC"), kNoon.AddMilliseconds(500), 1, "", 0},
        {server_.Url("/api/json/utc/now"), kNoon, 1, "", 0},
        {server_.Url("/offset"), kNoon, 1, "", 0},
        {server_.Url("/error"), std::nullopt, 1, "TimeOnline: Error download:unknown location", 1},
        {server_.Url("/notjson"), std::nullopt, 1, "TimeOnline: Result parse is null! String result: <html>busy</html>", 1},
        {server_.Url("/empty"), std::nullopt, 1, "", 0},
        {server_.Url("/nodate"), std::nullopt, 1, "", 0},
        {server_.Url("/baddate"), std::nullopt, 1, "TimeOnline: Format Exception Parse Date. String data: yesterday", 1},
        {server_.Url("/status500"), std::nullopt, 3, "TimeOnline: Error download:HTTP error 500", 3},
        {server_.Url("/y1999"), std::nullopt, 1, "the answered time 1999-12-31T23:59:59Z is outside 2000..2200; refused", 1},
        {server_.Url("/y2000"), DateTime(2000, 1, 1, 0, 0, 0, DateTimeKind::Utc), 1, "", 0},
        {server_.Url("/y2200"), DateTime(2200, 12, 31, 23, 59, 59, DateTimeKind::Utc), 1, "", 0},
        {server_.Url("/y2201"), std::nullopt, 1, "outside 2000..2200; refused", 1},
        {server_.Url("/y9999"), std::nullopt, 1, "outside 2000..2200; refused", 1},
        // A body in the log is cut to its start; one over the cap is refused unread, without retries.
        {server_.Url("/garbage"), std::nullopt, 1, "<html>" + std::string(506, 'g') + "... (10253 bytes in all)", 1},
        {server_.Url("/huge"), std::nullopt, 1, "TimeOnline: Error download:the answer is larger than 65536 bytes", 1},
        {kNoServer, std::nullopt, 0, "TimeOnline: Error download:", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        TimeOnline source(c.url);
        int successes = 0, failures = 0;
        // Both callbacks are set before the request and count their calls, so a double report
        // would show as well as a missing one.
        source.OnSuccessTimeUpdate = [&](BaseGetDateTime&) { ++successes; };
        source.OnFailTimeUpdate = [&](BaseGetDateTime&) { ++failures; };
        const std::string path = c.url.substr(c.url.find('/', 8));
        const int before = server_.Hits(path);
        Engine::ScopedLogCapture log;
        source.TryUpdateDateTime();
        ASSERT_TRUE(Engine::Loop::RunUntil([&] { return successes + failures > 0; }, 1000000));
        // A few more frames after the first report, so that a late second callback would still be
        // counted.
        Engine::Loop::RunFrames(3);
        EXPECT_EQ(successes, c.time ? 1 : 0);
        EXPECT_EQ(failures, c.time ? 0 : 1);
        if (c.time) {
            EXPECT_EQ(source.DateTime, *c.time);
            // Checked apart from the value: an answer with an offset must also come out marked as
            // UTC.
            EXPECT_EQ(source.DateTime.Kind(), DateTimeKind::Utc);
        }
        // A refused connection reaches no handler, so there is no count to compare. Its three
        // attempts are seen in the log instead.
        if (c.url != kNoServer) {
            EXPECT_EQ(server_.Hits(path) - before, c.requests);
        }
        if (c.logs) {
            EXPECT_EQ(log->Count(LogLevel::Error, c.log), c.logs);
        }
        // The total must match too, so no other error may appear. For "/empty" and "/nodate" this
        // means that they fail without logging an error.
        EXPECT_EQ(log->CountLevel(LogLevel::Error), c.logs);
        // Room for the 512 characters of a cut body with the text around them, but far too little
        // for the whole 10253 bytes.
        for (const auto& entry : log->Entries()) EXPECT_LT(entry.message.size(), 700u);
    }
}

TEST_F(TimeServiceTest, TheFirstServiceThatAnswersSetsTheTimeAndTheStoredReference) {
    struct Case {
        const char* what;
        std::string first;
        std::string second;
        int firstHits;
        int secondHits;
    };
    const std::vector<Case> cases = {
        {"the first answers", server_.Url("/api/timezone/Etc/UTC"), server_.Url("/api/json/utc/now"), 1, 0},
        {"the first reports an error: no retry, the second at once", server_.Url("/error"), server_.Url("/api/json/utc/now"), 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One server serves both rows and its counts go on growing, so each row compares with the
        // counts from before its start.
        const int firstBefore = server_.Hits(c.first.substr(c.first.find('/', 8)));
        const int secondBefore = server_.Hits("/api/json/utc/now");
        settings_ = 0;
        Start(c.first, c.second, [] { return 5000.0; });
        // Initialize() doesn't wait for the network: the time becomes valid only in a later frame.
        EXPECT_FALSE(time_->IsTimeValidate());
        ASSERT_TRUE(WaitValid());
        const DateTime established = time_->GetDateTime();
        EXPECT_GE(established, kNoon);
        // The first service answers 12:00:00.5 and the second 12:00:00, so both rows fit within
        // the second after noon.
        EXPECT_LT(established, kNoon.AddSeconds(1));
        EXPECT_TRUE(time_->IsTimeOnline());
        EXPECT_EQ(settings_, 1);
        EXPECT_EQ(server_.Hits(c.first.substr(c.first.find('/', 8))) - firstBefore, c.firstHits);
        EXPECT_EQ(server_.Hits("/api/json/utc/now") - secondBefore, c.secondHits);
        const auto reference = StoredReference();
        ASSERT_TRUE(reference);
        // Exact equality holds because no frame has run since WaitValid() returned, so the clock
        // still shows the time that was stored.
        EXPECT_EQ(reference->DateTime, established);
        // The uptime is stored with the time. A later start without network needs the pair to work
        // out how much time has passed.
        EXPECT_DOUBLE_EQ(reference->Unasleep, 5000.0);
    }
}

TEST_F(TimeServiceTest, OfflineTheTimeComesFromTheUptimeElseFromTheDeviceClock) {
    struct Case {
        const char* what;
        std::optional<double> storedUptime;  // none: no reference stored
        double uptimeNow;
        std::optional<double> secondsAfterReference;  // none: the device clock
    };
    const DateTime reference(2020, 1, 2, 3, 4, 5, DateTimeKind::Utc);  // far from the device clock
    // The time since the reference is the difference of the uptimes: 1600.25 - 1000 = 600.25
    // seconds. An uptime of 400 is below the stored 1000, so the machine has restarted and the
    // difference means nothing. A negative uptime can't be used either.
    const std::vector<Case> cases = {
        {"no reboot since the reference", 1000.0, 1600.25, 600.25},
        {"rebooted since", 1000.0, 400.0, std::nullopt},
        {"no reference", std::nullopt, 1600.0, std::nullopt},
        {"no boot clock", 1000.0, -1.0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous row stored; otherwise the "no reference" row would find one.
        Engine::PreferencesStore::Instance().DeleteAll();
        if (c.storedUptime) {
            // This start only provides the save service that StoreReference() writes through. No
            // frame runs before the next Start() replaces it.
            Start(kNoServer, kNoServer, [] { return 1.0; });
            StoreReference(reference, *c.storedUptime);
        }
        settings_ = 0;
        const double now = c.uptimeNow;
        const DateTime before = DateTime::UtcNow();
        // The two services fail in different ways, one by a refused connection and one by an HTTP
        // error, and both must lead to the fallback.
        Start(kNoServer, server_.Url("/status500"), [now] { return now; });
        ASSERT_TRUE(WaitValid());
        EXPECT_FALSE(time_->IsTimeOnline());
        EXPECT_EQ(settings_, 1);
        if (c.secondsAfterReference) {
            // The stored year 2020 can't come from the device clock, so this match shows that the
            // uptime was used.
            EXPECT_EQ(time_->GetDateTime(), reference.AddSeconds(*c.secondsAfterReference));
        } else {
            // The device clock can't be predicted exactly, so the result must lie between readings
            // taken before the start and now.
            EXPECT_GE(time_->GetDateTime(), before);
            EXPECT_LE(time_->GetDateTime(), DateTime::UtcNow());
        }
        // Only a web answer refreshes the reference.
        EXPECT_EQ(StoredReference().has_value(), c.storedUptime.has_value());
    }
}

// A stored reference far outside any real time (written by a broken service or by hand) is left
// out with one warning; it never becomes the time, and the frames after say nothing more.
TEST_F(TimeServiceTest, AStoredReferenceOutOfRangeIsIgnoredOnceWithOneWarning) {
    // One date lies above the accepted years and one below, so both ends of the range are covered.
    for (const DateTime bad : {DateTime(9999, 12, 31, 23, 0, 0, DateTimeKind::Utc), DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind::Utc)}) {
        SCOPED_TRACE(bad.ToIsoString());
        Engine::PreferencesStore::Instance().DeleteAll();
        Start(kNoServer, kNoServer, [] { return 1.0; });
        StoreReference(bad, 1000.0);
        Engine::ScopedLogCapture log;
        const DateTime before = DateTime::UtcNow();
        // The uptime has grown from 1000 to 1600, so it shows no reboot. Only the date itself can
        // rule the reference out.
        Start(kNoServer, kNoServer, [] { return 1600.0; });
        ASSERT_TRUE(WaitValid());
        Engine::Loop::RunFrames(300);
        EXPECT_EQ(log->Count(LogLevel::Warning, "TimeManager: the stored time reference TimeSystemUnasleep"), 1);
        EXPECT_EQ(log->CountLevel(LogLevel::Warning), 1);
        // Two services with three attempts each make 6 errors. The 300 frames before would raise
        // the count if the failure were logged again.
        EXPECT_EQ(log->CountLevel(LogLevel::Error), 6);  // the two services' attempts, nothing per frame
        EXPECT_GE(time_->GetDateTime(), before);  // the device clock
        // The frames just run may have carried the service's clock ahead of the device clock, so
        // the upper bound leaves ten seconds.
        EXPECT_LT(time_->GetDateTime(), DateTime::UtcNow().AddSeconds(10));
        EXPECT_EQ(log->Count(LogLevel::Info, "TimeManager: trusted time "), 1);
        EXPECT_EQ(log->Count(LogLevel::Info, " from the device clock (offline)"), 1);
    }
}

// One line says when the trusted time is established: the time, its source, online or not.
TEST_F(TimeServiceTest, EstablishingTheTimeIsLoggedOnceWithItsSource) {
    Engine::ScopedLogCapture log;
    Start(server_.Url("/api/timezone/Etc/UTC"), kNoServer, [] { return 100.0; });
    ASSERT_TRUE(WaitValid());
    // Frames after the time is valid, so that a line repeated per frame would break the count of
    // one below.
    Engine::Loop::RunFrames(10);
    EXPECT_EQ(log->Count(LogLevel::Info, "TimeManager: trusted time "), 1);
    EXPECT_EQ(log->Count(LogLevel::Info, "TimeManager: trusted time 2025-06-01T12:00:00.5Z from TimeOnline " +
                                             server_.Url("/api/timezone/Etc/UTC") + " (online)"),
              1);

    // Replaces the reference that the web answer stored. Noon at uptime 100 and a restart at
    // uptime 160 give 60 seconds more, hence 12:01:00 in the expected line.
    StoreReference(kNoon, 100.0);
    // Drops the lines of the first start, which would otherwise add to the count.
    log->Clear();
    Start(kNoServer, kNoServer, [] { return 160.0; });
    ASSERT_TRUE(WaitValid());
    EXPECT_EQ(log->Count(LogLevel::Info, "TimeManager: trusted time 2025-06-01T12:01:00Z from TimeSystemUnasleep (offline)"), 1);
}

TEST_F(TimeServiceTest, TheTimeRunsOnByFramesAndIsAskedAgainOnEveryMenuLoad) {
    Start(server_.Url("/api/timezone/Etc/UTC"), kNoServer, [] { return 100.0; });
    ASSERT_TRUE(WaitValid());
    const DateTime start = time_->GetDateTime();
    Engine::Loop::RunFrames(30, 0.1f);
    // 30 frames of 0.1 seconds make 3 seconds, however long they really take. The tolerance allows
    // for rounding in the frame steps.
    EXPECT_NEAR((time_->GetDateTime() - start).TotalSeconds(), 3.0, 1e-3);

    const int hits = server_.Hits("/api/timezone/Etc/UTC");
    // Scenes without objects are enough, since only the name of the loaded scene matters here.
    Engine::SceneManager::RegisterSceneData("Main", nlohmann::json::parse(R"({"objects":[]})"));
    Engine::SceneManager::RegisterSceneData("Other", nlohmann::json::parse(R"({"objects":[]})"));
    Engine::SceneManager::LoadScene("Other");
    Engine::Loop::RunFrames(20);
    // Twenty frames after loading another scene the count is unchanged, so not every scene load
    // asks for the time.
    EXPECT_EQ(server_.Hits("/api/timezone/Etc/UTC"), hits);
    Engine::SceneManager::LoadScene("Main");
    // The first answer made settings_ 1, so 2 marks the arrival of the answer to the menu load.
    ASSERT_TRUE(Engine::Loop::RunUntil([&] { return settings_ == 2; }, 1000000));
    EXPECT_EQ(server_.Hits("/api/timezone/Etc/UTC"), hits + 1);
    // The frames had moved the clock to about 12:00:03.5. A time below 12:00:01 shows that a new
    // answer replaces the running time even when that sets it back.
    EXPECT_LT(time_->GetDateTime(), kNoon.AddSeconds(1));  // set back to the service's time
    Engine::Loop::RunFrames(10);
    EXPECT_EQ(settings_, 2);
}

TEST_F(TimeServiceTest, ATimerReportsEachFrameAndCompletesOnce) {
    Start(server_.Url("/api/timezone/Etc/UTC"), kNoServer, [] { return 100.0; });
    ASSERT_TRUE(WaitValid());
    container_ = nullptr;  // the timer needs only the time service
    Timer timer(*time_);
    std::vector<float> reports;
    int completions = 0;
    timer.OnUpdateTime = [&](float left) { reports.push_back(left); };
    timer.OnComplite = [&] { ++completions; };

    timer.StartTimer(time_->GetDateTime().AddSeconds(2));
    EXPECT_TRUE(reports.empty());  // the first report comes one frame after the start
    Engine::Loop::RunFrames(30, 0.1f);
    EXPECT_EQ(completions, 1);
    // Two seconds in steps of 0.1 give 20 reports, from about 1.9 down to the frame that reaches
    // the end. Ten more frames ran after that without adding a report.
    ASSERT_EQ(reports.size(), 20u);
    EXPECT_NEAR(reports.front(), 1.9f, 1e-3);
    // The frame that completes the countdown reports as well, with zero or slightly less.
    EXPECT_LE(reports.back(), 0.0f);
    EXPECT_FALSE(timer.IsRunning());

    // Restarting a running countdown follows the new end and still completes once.
    reports.clear();
    completions = 0;
    timer.StartTimer(time_->GetDateTime().AddSeconds(1));
    Engine::Loop::RunFrames(3, 0.1f);
    // The first countdown had 0.7 seconds left. The new end takes its place, so 5 reports follow
    // the 3 already made. A countdown still running beside it would add reports and a second
    // completion.
    timer.StartTimer(time_->GetDateTime().AddSeconds(0.5));
    Engine::Loop::RunFrames(20, 0.1f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(reports.size(), 3u + 5u);

    // An end already past completes at once, without a report.
    reports.clear();
    completions = 0;
    timer.StartTimer(time_->GetDateTime().AddSeconds(-5));
    // No frame has run since StartTimer(), so the callback came from within that call. Code that
    // starts a timer must have its callbacks set by then.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(reports.empty());

    // A timer destroyed while counting never calls back.
    auto shortLived = std::make_unique<Timer>(*time_);
    shortLived->OnComplite = [&] { ++completions; };
    shortLived->StartTimer(time_->GetDateTime().AddSeconds(0.2));
    shortLived.reset();
    // The timer would have ended after two frames, so ten are enough to show a late call. The
    // count of 1 below is still the one from the step before.
    Engine::Loop::RunFrames(10, 0.1f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TimeServiceTest, TimersFromTheFactoryReadTheBoundTimeService) {
    // No answer is needed here. TearDown() puts the addresses back, although this test builds its
    // own container and doesn't use Start().
    Configs::SetUrlTimeServers(kNoServer, kNoServer);
    Engine::Container c;
    c.BindSingle<EventManager>();
    c.BindSingle<Save::SaveManager>();
    c.BindSingle<TimeManager>();
    c.BindFactory<Timer::Factory>();
    c.Build();
    auto timer = c.Resolve<Timer::Factory>().Create();
    bool done = false;
    timer->OnComplite = [&] { done = true; };
    // The end is taken from the same service that the timer reads, so it is one second past
    // whatever time that service shows. The timer completes without a frame.
    timer->StartTimer(c.Resolve<TimeManager>().GetDateTime().AddSeconds(-1));
    EXPECT_TRUE(done);
}

TEST(TimeUtilsTest, DurationsUseTheFormatOfTheirLength) {
    Engine::LocalizationManager::Reset();
    Engine::LocalizationManager::SetTablesDirectory(std::string(KERFUZZ_ASSETS_DIR) + "/localization");
    Engine::LocalizationManager::InitializeIfNeeded();
    // The fixed texts at the end are English, so the test stops here if that language can't be
    // set.
    ASSERT_TRUE(Engine::LocalizationManager::SetCurrentLanguageCode("en-US"));
    using Kerfuzz::Localization::LocalizationWrapper;
    struct Case {
        float seconds;
        std::string text;
    };
    // Parts below the shown unit are cut, not rounded: 59.9 shows 0 minutes 59, and 86399 shows 23
    // hours 59 minutes. Hours begin at exactly 3600, and 90000 seconds are 25 hours, so 1 day 1
    // hour. A slightly negative rest, as the last report of a timer can be, shows as zero.
    const Case cases[] = {
        {59.9f, LocalizationWrapper::FormatTimeMS(0, 59)},  {0.0f, LocalizationWrapper::FormatTimeMS(0, 0)},
        {3599.0f, LocalizationWrapper::FormatTimeMS(59, 59)}, {3600.0f, LocalizationWrapper::FormatTimeHM(1, 0)},
        {86399.0f, LocalizationWrapper::FormatTimeHM(23, 59)}, {90000.0f, LocalizationWrapper::FormatTimeDH(1, 1)},
        {-0.5f, LocalizationWrapper::FormatTimeMS(0, 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(Kerfuzz::Utils::TimeUtils::FormatTime(c.seconds), c.text) << c.seconds;
    // The rows above compare with the wrapper's own output and would miss a wrong text in the
    // tables. These two lines fix the words themselves.
    EXPECT_EQ(Kerfuzz::Utils::TimeUtils::FormatTime(3600.0f), "1h 0m");
    EXPECT_EQ(Kerfuzz::Utils::TimeUtils::FormatTime(90000.0f), "1d 1h");
    // The language is global state, so it is reset for the tests that follow.
    Engine::LocalizationManager::Reset();
}

}  // namespace
}  // namespace Kerfuzz::TimeUtils
