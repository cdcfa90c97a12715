/*
 * Checks that asset files load into plain structs field by field, and that a fault in a file costs
 * no more than the part it touches. A test asks LoadConfig for a struct, and the from_json
 * functions here fill it through JsonReadField, so a bad field keeps its default and logs an error
 * while its neighbours are still read. A file that can't be opened or parsed yields a struct of
 * defaults rather than an empty result. The fixture points the shared asset root at a fixture
 * folder and captures the log, because the error texts are checked as closely as the values.
 */
#include "engine/io/AssetDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::AssetDatabase;
using Engine::LogLevel;

enum class Mode : int32_t { Series = 0, SoloMap = 1 };

struct Reward {
    int Type = 0;
    int Count = 0;
    bool operator==(const Reward&) const = default;
};
// Found by nlohmann through argument-dependent lookup, also for the entries of a vector of Reward.
// The fields are read one by one, so a good Type 2 beside a bad Count gives {2, 0} rather than a
// rejected object.
void from_json(const nlohmann::json& j, Reward& r) {
    Engine::JsonReadField(j, "Type", r.Type);
    Engine::JsonReadField(j, "Count", r.Count);
}

// Count, Speed and Values start at non-zero values, so a kept default can be told from a value
// that was zeroed or cleared.
struct TestConfig {
    std::string Name = "default";
    int Count = 7;
    float Speed = 1.5f;
    Mode mode = Mode::Series;
    std::vector<int> Values{9};
    Reward Bonus{};
    std::vector<Reward> Rewards;
};
void from_json(const nlohmann::json& j, TestConfig& c) {
    Engine::JsonReadField(j, "Name", c.Name);
    Engine::JsonReadField(j, "Count", c.Count);
    Engine::JsonReadField(j, "Speed", c.Speed);
    Engine::JsonReadField(j, "Mode", c.mode);
    Engine::JsonReadField(j, "Values", c.Values);
    Engine::JsonReadField(j, "Bonus", c.Bonus);
    Engine::JsonReadField(j, "Rewards", c.Rewards);
}

// Reads with nlohmann directly, so a missing key throws out of from_json.
struct StrictConfig {
    std::string Name = "default";
    int Count = 7;
};
void from_json(const nlohmann::json& j, StrictConfig& c) {
    j.at("Name").get_to(c.Name);
    j.at("Count").get_to(c.Count);
}

class AssetDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The root is static and outlives the test, so it is saved here and put back in TearDown;
        // otherwise later tests would resolve their paths in this folder.
        previous_ = AssetDatabase::Root();
        AssetDatabase::SetRoot(KERFUZZ_FIXTURES_DIR "/assets_db");
    }
    void TearDown() override { AssetDatabase::SetRoot(previous_); }
    Engine::ScopedLogCapture log;

private:
    std::filesystem::path previous_;
};

TEST_F(AssetDatabaseTest, ReadsEveryFieldOfAGoodFile) {
    auto config = AssetDatabase::LoadConfig<TestConfig>("configs/good.json");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->Name, "Arena");
    EXPECT_EQ(config->Count, 3);
    EXPECT_FLOAT_EQ(config->Speed, 2.25f);
    EXPECT_EQ(config->mode, Mode::SoloMap);
    EXPECT_EQ(config->Values, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(config->Bonus, (Reward{2, 50}));
    EXPECT_EQ(config->Rewards, (std::vector<Reward>{{1, 5}, {0, 8}}));  // absent Type keeps its default
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 0);
}

TEST_F(AssetDatabaseTest, WrongFieldTypesKeepDefaultsAndNameFileAndField) {
    auto config = AssetDatabase::LoadConfig<TestConfig>("configs/bad_types.json");
    EXPECT_EQ(config->Name, "Arena");
    EXPECT_FLOAT_EQ(config->Speed, 2.25f);
    EXPECT_EQ(config->Count, 7);
    EXPECT_EQ(config->mode, Mode::Series);
    EXPECT_EQ(config->Values, (std::vector<int>{9}));  // not the half-read [1, 2]
    EXPECT_EQ(config->Bonus, (Reward{2, 0}));
    EXPECT_EQ(config->Rewards, (std::vector<Reward>{{1, 2}, {0, 0}}));  // a bad entry stays in place, default

    const std::string file = AssetDatabase::PathOf("configs/bad_types.json").string();
    // Element numbers count from zero: after 1 and 2, the bad "x" is element 2. A field inside a
    // nested object is reported with that object's name in brackets after the file.
    for (const std::string& what : {file + ": field \"Count\" should be an integer in range, found string \"five\"",
                                    file + ": field \"Mode\" should be an integer in range, found number 1.5",
                                    file + ": field \"Values\" element 2 should be an integer in range, found string \"x\"",
                                    file + " (Bonus): field \"Count\" should be an integer in range, found array [1]",
                                    file + ": 'Rewards' should be an object, found number"})
        EXPECT_EQ(log->Count(LogLevel::Error, what), 1) << what;
    // The five texts above were found once each, so a total of five rules out further errors.
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 5);
}

TEST_F(AssetDatabaseTest, UnreadableFilesGiveDefaultsWithOneErrorNamingTheFile) {
    struct Case {
        const char* file;
        const char* error;  // {0} stands for the full path
    };
    const Case cases[] = {
        {"configs/missing.json", "Can't open JSON file {0}"},
        {"configs/malformed.json", "{0}: invalid JSON: [json.exception.parse_error.101] parse error at line 3"},
        {"configs/not_object.json", "{0}: the document should be an object, found array; its defaults are kept"},
    };
    for (const auto& c : cases) {
        // The fixture's capture spans the whole test, so it is emptied to count each file's errors
        // alone.
        log->Clear();
        auto config = AssetDatabase::LoadConfig<TestConfig>(c.file);
        ASSERT_TRUE(config) << c.file;
        EXPECT_EQ(config->Name, "default") << c.file;
        EXPECT_EQ(config->Count, 7) << c.file;
        // fmt::runtime is needed because the pattern comes from the table and can't be checked at
        // compile time.
        const std::string expected = fmt::format(fmt::runtime(c.error), AssetDatabase::PathOf(c.file).string());
        EXPECT_EQ(log->Count(LogLevel::Error, expected), 1) << expected;
        EXPECT_EQ(log->CountLevel(LogLevel::Error), 1) << c.file;
    }
}

// The reader has already put "no Count here" into Name when the missing Count throws, so getting
// "default" back means the half-filled object was discarded.
TEST_F(AssetDatabaseTest, ThrowingReaderKeepsNothingHalfRead) {
    auto config = AssetDatabase::LoadConfig<StrictConfig>("configs/strict.json");
    EXPECT_EQ(config->Name, "default");  // Name was read before Count threw
    EXPECT_EQ(log->Count(LogLevel::Error, AssetDatabase::PathOf("configs/strict.json").string() +
                                              ": [json.exception.out_of_range.403] key 'Count' not found; "
                                              "the defaults are kept"),
              1);
}

TEST(JsonReadFieldTest, ExplicitSourceAndAbsentField) {
    Engine::ScopedLogCapture log;
    // False covers two cases: Name has the wrong type and logs an error, while Speed is absent and
    // stays silent. That is why two false results go with one logged error.
    const auto j = nlohmann::json::parse(R"({"Count": 4, "Name": 12})");
    int count = 0;
    std::string name = "keep";
    float speed = 3.0f;
    EXPECT_TRUE(Engine::JsonReadField(j, "Count", count, "inline.json"));
    EXPECT_FALSE(Engine::JsonReadField(j, "Name", name, "inline.json"));
    EXPECT_FALSE(Engine::JsonReadField(j, "Speed", speed, "inline.json"));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(name, "keep");
    EXPECT_FLOAT_EQ(speed, 3.0f);
    EXPECT_EQ(log->Count(LogLevel::Error, "inline.json: field \"Name\" should be a string, found number 12"), 1);
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 1);
    EXPECT_EQ(Engine::JsonSourceScope::Current(), "");  // the explicit source does not linger
}

TEST_F(AssetDatabaseTest, ReadTextAndJson) {
    std::string text = "unchanged";
    EXPECT_TRUE(AssetDatabase::ReadText("configs/strict.json", text));
    EXPECT_EQ(text, "{ \"Name\": \"no Count here\" }\n");
    EXPECT_FALSE(AssetDatabase::ReadText("configs/missing.json", text));
    EXPECT_EQ(log->Count(LogLevel::Error, "Can't open file " + AssetDatabase::PathOf("configs/missing.json").string()), 1);

    // A sentinel that neither file holds, so a failed parse that touched its target would show.
    nlohmann::json j = 5;
    EXPECT_FALSE(AssetDatabase::ReadJson("configs/malformed.json", j));
    EXPECT_EQ(j, 5);
    EXPECT_TRUE(AssetDatabase::ReadJson("configs/strict.json", j));
    EXPECT_EQ(j["Name"], "no Count here");
}

}  // namespace
