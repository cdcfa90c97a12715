// The online settings sheets: the grid dialect, the typed records, and the downloads against a
// loopback spreadsheet host answering on the published sheet's CSV address.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/DeploymentSettings.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/routines/Routines.h"
#include "monetisation/ConfigLoader.h"

namespace Kerfuzz {
namespace {

using Csv::CsvRecord;
using Engine::LogLevel;
using Strings = std::vector<std::string>;

TEST(ConfigCsvGrid, SplitsLinesIntoCells) {
    const struct {
        std::string line;
        Strings cells;
    } cases[] = {
        {"1,45,120,200", {"1", "45", "120", "200"}},
        {R"("1","45","120","200")", {"1", "45", "120", "200"}},
        {R"("a,b",c)", {"a,b", "c"}},           // a quoted comma stays
        {R"("say ""hi""",x)", {"say hi", "x"}},  // doubled quotes vanish, they are not halved
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,", {"a"}},                        // no empty cell after a last comma
        {"a,b\r", {"a", "b", ""}},            // a CR makes an extra empty last cell
        {"", {}},                              // an empty line has no cells
        {R"("",x)", {"", "x"}},                // an empty quoted value is a plain "" emptied later
        {R"("open,x)", {"\"open", "x"}},       // no closing quote: a plain cell
        {R"("ab""",x)", {"ab", "x"}},
        {"a\rb", {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        const Csv::Grid grid = Csv::SplitGrid(c.line);
        // Every case is a single line, and even the empty text makes one row, just without cells.
        ASSERT_EQ(grid.size(), 1u) << c.line;
        EXPECT_EQ(grid[0], c.cells) << c.line;
    }
    // Lines end at LF only.
    const Csv::Grid grid = Csv::SplitGrid("a,b\r\nc\n\nd");
    // Three LFs make four rows. The CR before the first LF counts as content and adds an empty
    // cell, and the blank line stays as a row of its own.
    ASSERT_EQ(grid.size(), 4u);
    EXPECT_EQ(grid[0], (Strings{"a", "b", ""}));
    EXPECT_EQ(grid[2], Strings{});
}

TEST(ConfigCsvGrid, GroupsRecordsWithContinuationLines) {
    // The first row names the keys, and a row with an id opens a record. A row without one adds
    // its non-empty cells to the record above: "b" joins List and "7" joins Cooldown. The blank
    // line between them neither adds anything nor ends the record.
    const auto records = ConfigLoader::ParseConfig(
        "id,Cooldown,List\n"
        "1,45,a\n"
        ",,b\n"
        "\n"
        ",7,\n"
        "2,60\n");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].at("id"), Strings{"1"});
    EXPECT_EQ(records[0].at("Cooldown"), (Strings{"45", "7"}));
    EXPECT_EQ(records[0].at("List"), (Strings{"a", "b"}));
    // A short line's missing cells are there, empty.
    EXPECT_EQ(records[1].at("List"), Strings{""});

    Engine::ScopedLogCapture log;
    int problems = 0;
    // The row ",orphan" has no id and no record before it to join, so it is dropped and counted as
    // a problem.
    const auto orphan = Csv::GroupRecords(Csv::SplitGrid("id,x\n,orphan\n1,2\n"), &problems);
    ASSERT_EQ(orphan.size(), 1u);
    EXPECT_EQ(orphan[0].at("x"), Strings{"2"}) << "a continuation before the first record is left out";
    EXPECT_EQ(problems, 1);
    // No header means no records. The problem counter is optional, as this call shows.
    EXPECT_TRUE(Csv::GroupRecords(Csv::SplitGrid("")).empty());
    const auto repeated = Csv::GroupRecords(Csv::SplitGrid("id,id\n1,2\n"), &problems);
    ASSERT_EQ(repeated.size(), 1u);
    // With two columns of the same name the first one wins: 1, not 2.
    EXPECT_EQ(repeated[0].at("id"), Strings{"1"});
    EXPECT_EQ(problems, 1);
}

TEST(ConfigRecords, TypedFromTheFirstRecord) {
    const std::string header = "id,Cooldown,Reward_Soft_Cooldown,Reward_Soft_Count\n";
    // The same sheet in three spellings: bare cells, quoted values under a bare header, and
    // everything quoted with CRLF ends. The extra cells that the CRs bring must not disturb the
    // typed values.
    for (const std::string& text : {header + "1,45,120,200", header + R"("1","45","120","200")",
                                    std::string(R"("id","Cooldown","Reward_Soft_Cooldown","Reward_Soft_Count")") +
                                        "\r\n\"1\",\"45\",\"120\",\"200\"\r\n"}) {
        const Ad::AdOnlineConfig c(ConfigLoader::ParseConfig(text).at(0));
        EXPECT_EQ(c.Id, 1);
        EXPECT_EQ(c.Cooldown, 45.0f);
        EXPECT_EQ(c.TimeUpdateSoftReward, 120.0f);
        EXPECT_EQ(c.CountSoftRewardAd, 200);
        // Four cells are filled but three count: the id is not a setting.
        EXPECT_EQ(c.FilledSettings(), 3u);
    }

    Engine::ScopedLogCapture log;
    const Ad::AdOnlineConfig missing(ConfigLoader::ParseConfig("id,Cooldown,Reward_Soft_Cooldown\n1,45,120\n").at(0));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Cant find 'Reward_Soft_Count' key for field 'CountSoftRewardAd'"));
    EXPECT_FALSE(missing.IsFilled("Reward_Soft_Count"));
    EXPECT_TRUE(missing.IsFilled("Cooldown"));

    // One row with three ways to fail: "soon" is no number, the next cell is empty, and -5 is a
    // negative gift.
    const Ad::AdOnlineConfig bad(ConfigLoader::ParseConfig(header + "1,soon,,-5\n").at(0));
    EXPECT_TRUE(log->Contains(LogLevel::Error,
                              "Cant parse field 'Cooldown' with key 'Cooldown' value of 'soon' to type 'Single'"));
    // A value that cannot be parsed leaves the field at 0. IsFilled is what tells this 0 from one
    // that was really given.
    EXPECT_EQ(bad.Cooldown, 0.0f);
    // Neither an empty value nor a negative gift counts as given.
    EXPECT_FALSE(bad.IsFilled("Cooldown"));
    EXPECT_FALSE(bad.IsFilled("Reward_Soft_Cooldown"));
    EXPECT_FALSE(bad.IsFilled("Reward_Soft_Count"));
    EXPECT_EQ(bad.FilledSettings(), 0u);

    // The second row has an id of its own, so it is a separate record, and at(0) leaves it out.
    const RateUs::RateUsOnlineConfig rate(ConfigLoader::ParseConfig("id,Count_Level,Cooldown\n3,4,600\n9,9,9\n").at(0));
    EXPECT_EQ(rate.Id, 3);
    EXPECT_EQ(rate.CountLevel, 4);
    EXPECT_EQ(rate.Cooldown, 600.0f);
}

// A spreadsheet host answering the published CSV address; each sheet's answer is set by the test.
class SheetServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        int delayMs = 0;
    };

    SheetServer() {
        server_.Get("/spreadsheets/d/" + kDoc + "/gviz/tq", [this](const httplib::Request& req, httplib::Response& res) {
            Answer a;
            {
                // The lock covers just the lookup and the copy of the answer. It is released
                // before the delay below, so a slow sheet does not block Set, Hits or a request
                // for the other sheet.
                std::lock_guard lock(mutex_);
                const bool exact = req.get_param_value("usp") == "sharing" && req.get_param_value("tqx") == "out:csv";
                // A request without the exact usp and tqx values is counted under an empty name
                // and gets the 404, so a wrongly built address shows up as missing hits.
                const std::string sheet = exact ? req.get_param_value("sheet") : std::string();
                ++hits_[sheet];
                const auto it = answers_.find(sheet);
                a = it == answers_.end() ? Answer{404, "no such sheet"} : it->second;
            }
            if (a.delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(a.delayMs));
            res.status = a.status;
            // A 200 whose body starts with "<" goes out as HTML, the way a sign-in page would
            // arrive in place of the sheet.
            res.set_content(a.body, a.status == 200 && a.body.rfind("<", 0) == 0 ? "text/html" : "text/csv");
        });
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~SheetServer() {
        // join() also waits for a handler that is still in its delay, so none is left using the
        // maps when they are destroyed.
        server_.stop();
        thread_.join();
    }
    void Set(const std::string& sheet, Answer a) {
        std::lock_guard lock(mutex_);
        answers_[sheet] = std::move(a);
    }
    int Hits(const std::string& sheet) {
        std::lock_guard lock(mutex_);
        // operator[] enters a 0 for a sheet that was never asked for, which is why this method
        // cannot be const.
        return hits_[sheet];
    }
    std::string Url(const std::string& sheet) const {
        // Built by the loader's own SheetUrl, so the check in the handler also covers the address
        // format that the loader produces.
        return ConfigLoader::SheetUrl("http://127.0.0.1:" + std::to_string(port_), kDoc, sheet);
    }

    inline static const std::string kDoc = "1xKzPublishedDoc_42";

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::map<std::string, int> hits_;
};

const std::string kAdSheet = "id,Cooldown,Reward_Soft_Cooldown,Reward_Soft_Count\n1,45,120,200\n";
// Quoted and with CRLF ends, where the ad sheet is bare with LF, so both spellings go through a
// real download.
const std::string kRateSheet = "\"id\",\"Count_Level\",\"Cooldown\"\r\n\"1\",\"3\",\"600\"\r\n";

class ConfigLoaderTest : public ::testing::Test {
protected:
    // The loader goes before the container it was injected from. One test also calls this by hand,
    // so it has to work when everything is already released.
    void TearDown() override {
        loader_ = nullptr;
        owned_.reset();
        container_.reset();
        DeploymentSettings::Reset();
        Engine::Routines::Clear();
        Engine::Loop::Reset();
        Engine::Time::Reset();
    }

    // Starts the loader on the two addresses and runs frames until both sheets ended (wall-time bound).
    void Run(const std::string& adUrl, const std::string& rateUrl, double timeout = ConfigLoader::REQUEST_TIMEOUT) {
        ASSERT_TRUE(DeploymentSettings::Set("AdUrl", adUrl));
        ASSERT_TRUE(DeploymentSettings::Set("RateUsUrl", rateUrl));
        container_ = std::make_unique<Engine::Container>();
        container_->BindSingle<EventManager>();
        container_->Build();
        auto& bus = container_->Resolve<EventManager>();
        // The handlers are in place before Initialize starts the requests. The config pointer may
        // be null on a failure, and the value is copied because the pointer is not relied on after
        // the handler returns.
        bus.Subscribe<AdConfigsLoadedEvent>(this, [this](AdConfigsLoadedEvent& e) {
            adEvents_.push_back(e.Success);
            if (e.AdOnlineConfig) ad_ = *e.AdOnlineConfig;
        });
        bus.Subscribe<RateUsConfigsLoadedEvent>(this, [this](RateUsConfigsLoadedEvent& e) {
            rateEvents_.push_back(e.Success);
            if (e.RateUsOnlineConfig) rate_ = *e.RateUsOnlineConfig;
        });
        owned_ = std::make_unique<ConfigLoader>();
        loader_ = owned_.get();
        loader_->Inject(*container_);
        // Has to come before Initialize, so that the first requests already use this timeout.
        loader_->SetRequestTimeout(timeout);
        loader_->Initialize();
        const auto start = std::chrono::steady_clock::now();
        // The 30 s bound keeps a stuck loader from hanging the test. Running into it is not
        // reported here; the callers see it through missing events.
        while (!loader_->Finished() && std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
            Engine::Loop::RunFrame(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        // A few more frames: nothing further may arrive.
        Engine::Loop::RunFrames(10);
    }

    SheetServer server_;
    std::unique_ptr<Engine::Container> container_;
    std::unique_ptr<ConfigLoader> owned_;
    ConfigLoader* loader_ = nullptr;
    // One entry per event, so comparing with a one-element list checks the result and also that it
    // was announced exactly once.
    std::vector<bool> adEvents_, rateEvents_;
    Ad::AdOnlineConfig ad_;
    RateUs::RateUsOnlineConfig rate_;
};

TEST_F(ConfigLoaderTest, BothSheetsLoadFromThePublishedAddress) {
    server_.Set("Ad", {200, kAdSheet});
    server_.Set("RateUs", {200, kRateSheet});
    Run(server_.Url("Ad"), server_.Url("RateUs"));
    EXPECT_EQ(adEvents_, std::vector<bool>{true});
    EXPECT_EQ(rateEvents_, std::vector<bool>{true});
    EXPECT_EQ(ad_.Cooldown, 45.0f);
    EXPECT_EQ(ad_.CountSoftRewardAd, 200);
    EXPECT_EQ(rate_.CountLevel, 3);
    EXPECT_EQ(rate_.Cooldown, 600.0f);
    // A sheet that loads is asked for once, with no retry.
    EXPECT_EQ(server_.Hits("Ad"), 1);
    EXPECT_EQ(server_.Hits("RateUs"), 1);
}

TEST_F(ConfigLoaderTest, FailedSheetsEndWithOneFailureAndBoundedRequests) {
    const struct {
        const char* name;
        SheetServer::Answer answer;
        int requests;  // -1: don't count (nothing listens)
        bool refused;
    } cases[] = {
        {"404", {404, "not found"}, 5, false},
        {"500", {500, kAdSheet}, 5, false},
        {"html", {200, "<!DOCTYPE html>\n<html><body>Sign in</body></html>\n"}, 1, false},
        {"empty", {200, ""}, 1, false},
        {"slow", {200, kAdSheet, 900}, 5, false},
        {"refused", {}, -1, true},
    };
    // Bad statuses, timeouts and refused connections are tried 5 times, while a 200 without a
    // usable sheet ends after one request. The "500" case carries a valid sheet as its body, so
    // the status alone has to decide.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SheetServer server;
        server.Set("Ad", c.answer);
        server.Set("RateUs", {200, kRateSheet});
        Engine::ScopedLogCapture log;
        // Run appends to these lists, so results of the case before would add to this one.
        adEvents_.clear();
        rateEvents_.clear();
        const std::string adUrl = c.refused ? "http://127.0.0.1:1/spreadsheets/d/x/gviz/tq?sheet=Ad" : server.Url("Ad");
        // The slow sheet answers after 0.9 s against a limit of 0.3 s, so each try times out; the
        // rate sheet has the same limit but answers without delay.
        Run(adUrl, server.Url("RateUs"), std::string(c.name) == "slow" ? 0.3 : ConfigLoader::REQUEST_TIMEOUT);
        EXPECT_EQ(adEvents_, std::vector<bool>{false});
        EXPECT_EQ(rateEvents_, std::vector<bool>{true}) << "the other sheet is unaffected";
        // The loader's own count also covers the refused case, where no server is there to count
        // hits.
        EXPECT_EQ(loader_->AdRequests(), c.requests < 0 ? 5 : c.requests);
        if (c.requests >= 0) {
            EXPECT_EQ(server.Hits("Ad"), c.requests);
        }
        EXPECT_EQ(log->Count(LogLevel::Error, "Cant load online ad configs, use ofline configs"), 1);
        // This takes in the refused case too, with its -1: one log line per failed try and a
        // single one for giving up on the address.
        if (c.requests != 1) {
            EXPECT_EQ(log->Count(LogLevel::Error, "error request ["), 5);
            EXPECT_EQ(log->Count(LogLevel::Error, "Cant load online configs on " + adUrl), 1);
        }
        // Ends the loader while this case's server is still alive, and resets the engine for the
        // next case.
        TearDown();
    }
}

TEST_F(ConfigLoaderTest, SheetWithoutAnyOfItsKeysFails) {
    server_.Set("Ad", {200, "id,Colour\n1,blue\n"});
    // This sheet does have its keys, but one value is empty and the other is no number. Zero
    // filled settings count as a failure, just as in the ad sheet, which has an id and no known
    // key.
    server_.Set("RateUs", {200, "id,Count_Level,Cooldown\n1,,soon\n"});
    Engine::ScopedLogCapture log;
    Run(server_.Url("Ad"), server_.Url("RateUs"));
    EXPECT_EQ(adEvents_, std::vector<bool>{false});
    EXPECT_EQ(rateEvents_, std::vector<bool>{false});
    EXPECT_EQ(server_.Hits("Ad"), 1);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Cant load online rate us configs, use ofline configs"));
}

TEST_F(ConfigLoaderTest, NoAddressAsksNothing) {
    // Without an address there is nothing to request, yet the failure is still announced once per
    // sheet, so listeners are not left waiting.
    Run("", "");
    EXPECT_EQ(adEvents_, std::vector<bool>{false});
    EXPECT_EQ(rateEvents_, std::vector<bool>{false});
    EXPECT_EQ(loader_->AdRequests() + loader_->RateUsRequests(), 0);
}

}  // namespace
}  // namespace Kerfuzz
