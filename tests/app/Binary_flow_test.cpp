// The kerfuzz binary as people and scripts use it: exit codes, the prefs subcommand, a headless session.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "support/TestCourse.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <vector>
#include <thread>

#include "support/LoopbackServices.h"

namespace {

// `code` is the exit code, or -1 when the command could not be started or did not exit normally;
// `out` holds stdout and stderr together.
struct Result {
    int code;
    std::string out;
};

// `args` may start with VAR=value words, which go into the environment of the run.
Result RunKerfuzz(const std::string& args) {
    std::string env;
    std::string rest = args;
    // A leading word counts as a variable when its '=' comes before the first space and it does
    // not begin with "--". From "KERFUZZ_ASSETS_DIR=/x --headless --seed 7" the first word moves
    // to `env`, and the loop stops at "--headless". In "--set NoSuch=1" the '=' comes after the
    // space, so nothing moves.
    while (rest.find('=') != std::string::npos && rest.find('=') < rest.find(' ') && rest.rfind("--", 0) != 0) {
        const size_t space = rest.find(' ');
        env += rest.substr(0, space) + " ";
        rest = rest.substr(space + 1);
    }
    // Game runs (everything but the prefs subcommand) ask loopback services only; a test's own
    // --set comes later and wins.
    const bool plays = rest.find("prefs") == std::string::npos;
    const std::string offline = plays ? KerfuzzTest::LoopbackServiceFlags() : "";
    // A shell runs this line: it takes the words in front of the binary as environment for that
    // run, and it honours quotes inside `args`, so 'Kerfuzz Player' arrives as one argument.
    const std::string cmd = env + std::string(KERFUZZ_BINARY) + offline + " " + rest + " 2>&1";
    Result r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    // pclose returns a wait status, not the exit code; on Linux an exit with 2 arrives as 512, so
    // it has to be unpacked.
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class BinaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test and process: CTest runs the cases side by side.
        dir_ = (std::filesystem::temp_directory_path() /
                ("kerfuzz_binary_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "_" + std::to_string(getpid())))
                   .string();
        // Process ids come round again, so an old folder may have this name. The folder is only
        // cleared, not created; a test that writes into it has to see that it exists.
        std::filesystem::remove_all(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string dir_;
};

TEST_F(BinaryTest, BadArgumentsExitTwoWithTheUsage) {
    for (const char* args : {"--bogus", "--frames", "--frames x", "--sessions 0", "--set NoSuch=1",
                             "--set UrlTimeServers=not-an-address", "prefs", "prefs get"}) {
        const Result r = RunKerfuzz(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.out.find("Usage: kerfuzz"), std::string::npos) << args;
    }
    // A level name too long for any file name is a bad argument, not a crash; and `prefs` after
    // --level is the level's name, not the subcommand.
    const Result longName = RunKerfuzz("--headless --frames 1 --level " + std::string(251, 'x'));
    EXPECT_EQ(longName.code, 2) << longName.out;
    EXPECT_NE(longName.out.find("--level: expected a level id"), std::string::npos) << longName.out;
    const Result prefsLevel = RunKerfuzz("--headless --frames 1 --data-dir " + dir_ + " --level prefs");
    EXPECT_EQ(prefsLevel.code, 2) << prefsLevel.out;
    // Both runs end with 2, so the messages tell them apart: the long name is refused for its
    // form, while "prefs" passes as an id and fails because no such level exists.
    EXPECT_NE(prefsLevel.out.find("--level prefs: no such level"), std::string::npos) << prefsLevel.out;

    const Result help = RunKerfuzz("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--screenshot FILE"), std::string::npos);
}

TEST_F(BinaryTest, AHeadlessAutoplaySessionStartsServicesInOrderAndCountsTheFirstStage) {
    const std::filesystem::path assets = KerfuzzTest::TestCourseAssets(dir_);
    const Result r = RunKerfuzz("KERFUZZ_ASSETS_DIR=" + assets.string() + " --headless --autoplay --seed 7 --data-dir " +
                                dir_ + "/data");
    ASSERT_EQ(r.code, 0) << r.out;
    // Offsets in the output stand for the order of printing. `save` needs its own check against
    // npos, the largest size_t, because `events < save` would hold for any line found before it.
    const size_t save = r.out.find("Initializing SaveManager");
    const size_t events = r.out.find("Initializing EventManager");
    const size_t loc = r.out.find("Initializing LocalizationWrapper");
    ASSERT_NE(save, std::string::npos);
    EXPECT_LT(events, save);
    EXPECT_LT(save, loc);
    EXPECT_NE(r.out.find("Autopilot played 1 session(s)"), std::string::npos);
    // A second process reads the count from the same data folder, which shows that the session
    // wrote it to disk.
    const Result stage = RunKerfuzz("--data-dir " + dir_ + "/data prefs get level_0_temp");
    EXPECT_EQ(stage.code, 0);
    EXPECT_EQ(stage.out, "1\n");
}

// The report: a line per level and per session, the same for the same seed.
TEST_F(BinaryTest, TheReportOfAHeadlessRunRepeatsWithItsSeed) {
    const std::filesystem::path assets = KerfuzzTest::TestCourseAssets(dir_);
    // Each run gets a data folder named after its report, such as a.jsonl.data, so the second run
    // does not start from progress the first one saved.
    auto run = [&](const std::string& name, const char* seed) {
        const std::string report = dir_ + "/" + name;
        const Result r = RunKerfuzz("KERFUZZ_ASSETS_DIR=" + assets.string() + " --headless --autoplay --sessions 3 --seed " +
                                    seed + " --data-dir " + dir_ + "/" + name + ".data --report " + report);
        // EXPECT, since gtest's ASSERT macros need a function that returns void and this lambda
        // returns the lines.
        EXPECT_EQ(r.code, 0) << r.out;
        std::ifstream in(report);
        std::vector<nlohmann::json> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    };
    const auto first = run("a.jsonl", "5");
    const auto again = run("b.jsonl", "5");
    // Compares every field of every line in order, so a clock time or a path of the run written
    // into the report would break this test.
    EXPECT_EQ(first, again);
    int sessions = 0;
    int seenSessionStart = 0;  // the session whose first level was seen, plus one
    for (const auto& j : first) {
        // A session's line has to come after the lines of its levels, because the count that goes
        // up here tells the next level line that it opens a new session.
        if (j["type"] == "session") {
            ++sessions;
            EXPECT_TRUE(j.contains("levels") && j.contains("won") && j.contains("soft") && j.contains("hard") &&
                        j.contains("battle_pass_points"))
                << j;
            continue;
        }
        ASSERT_EQ(j["type"], "level") << j;
        EXPECT_EQ(j["seed"], 5);
        // Six start a session; the course's rules let its passing count of three go on.
        EXPECT_EQ(j["characters"], sessions == seenSessionStart ? 6 : 3) << j;
        // At the first level both counters are 0, so six characters are expected, and this becomes
        // 1. The next level compares 0 with 1 and expects three. The session line then raises
        // `sessions` to 1, the two match again, and six are expected once more.
        seenSessionStart = sessions + 1;
        EXPECT_EQ(j["qualified"], 3);
        // The place is null exactly when the player did not qualify; either one without the other
        // fails.
        EXPECT_EQ(j["place"].is_null(), !j["player_qualified"].get<bool>()) << j;
        EXPECT_GT(j["duration"].get<double>(), 0.0);
        for (const char* k : {"session", "level", "falls", "respawns", "resurrections"}) EXPECT_TRUE(j.contains(k)) << k;
    }
    EXPECT_EQ(sessions, 3);
}

TEST_F(BinaryTest, BrokenDataIsReportedByFileAndFieldAndTheGameGoesOn) {
    // A copy of the assets with a mistyped field and a missing level scene.
    const std::filesystem::path assets = std::filesystem::path(dir_) / "assets";
    // The copy below creates only the last folder of its target path, and SetUp has left dir_
    // itself absent.
    std::filesystem::create_directories(assets);
    std::filesystem::copy(KERFUZZ_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
    const auto config = assets / "configs" / "LevelConfig.json";
    std::string text;
    {
        std::ifstream in(config);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string key = "\"CountLevelInSession\": 3";
    // Stops here if the config's wording or spacing changes; replace() would otherwise throw on
    // npos.
    ASSERT_NE(text.find(key), std::string::npos);
    // The text stays valid JSON and only the field's type is wrong, so the message has to name the
    // field and not just a parse error.
    text.replace(text.find(key), key.size(), "\"CountLevelInSession\": \"three\"");
    // The race levels name scenes that exist nowhere.
    for (const std::string scene : {"\"Level_RaceMeadow\"", "\"Level_RaceSlopes\"", "\"Level_RaceOrchard\""}) {
        ASSERT_NE(text.find(scene), std::string::npos);
        // Replaces the first occurrence only. The quotes belong to the search, so a longer name
        // with the same beginning does not match.
        text.replace(text.find(scene), scene.size(), "\"Level_RaceGone\"");
    }
    // The unnamed stream is closed at the end of this statement, so the whole text is in the file
    // before the binary reads it.
    std::ofstream(config) << text;

    // Ten headless seconds: past the loading of the first level, whose scene is missing.
    const Result r = RunKerfuzz("KERFUZZ_ASSETS_DIR=" + assets.string() + " --headless --autoplay --seed 7 --frames 600 --data-dir " +
                                dir_ + "/data");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("LevelConfig.json"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("CountLevelInSession"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Level_Race"), std::string::npos) << r.out;
    // The run got past the broken config to the menu, where the autopilot pressed Play.
    EXPECT_NE(r.out.find("Autopilot: Play"), std::string::npos) << r.out;
}

TEST_F(BinaryTest, PrefsSubcommandSetsGetsDumpsAndDeletes) {
    // Each call is a process of its own, so what one sets the next can only read from the data
    // folder.
    EXPECT_EQ(RunKerfuzz("--data-dir " + dir_ + " prefs set answer 42").code, 0);
    EXPECT_EQ(RunKerfuzz("--data-dir " + dir_ + " prefs set name 'Kerfuzz Player'").code, 0);
    EXPECT_EQ(RunKerfuzz("--data-dir " + dir_ + " prefs get answer").out, "42\n");
    const Result dump = RunKerfuzz("--data-dir " + dir_ + " prefs dump");
    // A dump line is name, type and value with tabs between. The type comes from the text given to
    // `set`: 42 is kept as an int, the name as a string.
    EXPECT_NE(dump.out.find("answer\tint\t42"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("name\tstring\tKerfuzz Player"), std::string::npos) << dump.out;
    EXPECT_EQ(RunKerfuzz("--data-dir " + dir_ + " prefs set answer many").code, 2);  // keeps its type
    EXPECT_EQ(RunKerfuzz("--data-dir " + dir_ + " prefs delete answer").code, 0);
    // A key that is not there gives 1, apart from the 2 of a bad argument.
    EXPECT_EQ(RunKerfuzz("--data-dir " + dir_ + " prefs get answer").code, 1);
}

// `kerfuzz config` asks the sheets on their published address and tells where each value came from.
TEST_F(BinaryTest, ConfigPrintsEachSettingAndWhereItCameFrom) {
    httplib::Server sheets;
    // Only the "Ad" sheet is served. "RateUs" gets a 404 each time, which drives the retries and
    // the offline defaults checked below.
    sheets.Get("/spreadsheets/d/doc7/gviz/tq", [](const httplib::Request& req, httplib::Response& res) {
        if (req.get_param_value("tqx") == "out:csv" && req.get_param_value("sheet") == "Ad") {
            // The row fills Cooldown but leaves Reward_Soft_Count empty, so one answered sheet
            // should yield both an online value and a default.
            res.set_content("\"id\",\"Cooldown\",\"Reward_Soft_Count\"\r\n\"1\",\"45\",\"\"\r\n", "text/csv");
        } else {
            res.status = 404;
        }
    });
    // One request per connection, so no idle connection lingers when the server is stopped.
    sheets.set_keep_alive_max_count(1);
    // Any free port will do, as cases run side by side. Binding before the thread starts makes the
    // number known for the address.
    const int port = sheets.bind_to_any_port("127.0.0.1");
    std::thread serve([&] { sheets.listen_after_bind(); });
    while (!sheets.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Ends in "sheet=", so that each setting appends its own sheet name.
    const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/spreadsheets/d/doc7/gviz/tq?usp=sharing&tqx=out:csv&sheet=";
    // The single quotes matter: the addresses contain '&', at which the shell would otherwise cut
    // the command.
    const Result r = RunKerfuzz("config --set 'AdUrl=" + base + "Ad' --set 'RateUsUrl=" + base + "RateUs'");
    // listen_after_bind returns only once the server is stopped, so stop comes before join. Keep
    // ASSERTs out from the thread's start to here: an early return would destroy a joinable
    // thread, which terminates the test process.
    sheets.stop();
    serve.join();
    EXPECT_EQ(r.code, 0) << r.out;
    for (const char* line : {"Sheet \"Ad\": answered after 1 request(s)", "Sheet \"RateUs\": failed after 5 request(s)",
                             "Cooldown               45         (online sheet)",
                             "CountSoftRewardAd      500        (offline default)",
                             "CountLevel             2          (offline default)", "InterstitialAdUnitId   3f2a9c81d07b4e65"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    EXPECT_EQ(r.out.find("kZ3vQ9pL2mX7"), std::string::npos) << "the SDK key is not printed in full";
    // A bad --set value ends `config` with the same code 2 as it does a game run.
    EXPECT_EQ(RunKerfuzz("config --set AdNetwork=fill=2").code, 2);
}

}  // namespace
