#include "engine/io/Json.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace Engine {
namespace {

namespace fs = std::filesystem;

class JsonFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kz-json-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    fs::path dir_;
};

TEST_F(JsonFileTest, ReadsAFileAndNamesTheFileAndPlaceOnErrors) {
    nlohmann::json out;
    ASSERT_TRUE(ReadJsonFile(Write("good.json", R"({"Levels": [1, 2]})"), out));
    EXPECT_EQ(out["Levels"].size(), 2u);

    const nlohmann::json before = out;
    ScopedLogCapture log;
    const fs::path bad = Write("bad.json", "{\n  \"a\": 1,\n  \"b\": }\n");
    EXPECT_FALSE(ReadJsonFile(bad, out));
    EXPECT_EQ(log->Count(LogLevel::Error, bad.string()), 1);
    EXPECT_EQ(log->Count(LogLevel::Error, "line 3"), 1);

    const fs::path missing = dir_ / "missing.json";
    EXPECT_FALSE(ReadJsonFile(missing, out));
    EXPECT_EQ(log->Count(LogLevel::Error, missing.string()), 1);

    EXPECT_FALSE(ReadJsonFile(Write("empty.json", ""), out));
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 3);
    EXPECT_EQ(out, before);
}

TEST(JsonFields, TypedReadsKeepTheDefaultOnAWrongType) {
    const auto j = nlohmann::json::parse(R"({
        "flag": true, "count": 7, "negative": -3, "huge": 5000000000, "speed": 2.5, "name": "Crown",
        "list": [1], "nothing": null
    })");
    const char* file = "levels.json";
    ScopedLogCapture log;

    EXPECT_TRUE(GetField(j, "flag", false, file));
    EXPECT_EQ(GetField(j, "count", 0, file), 7);
    EXPECT_EQ(GetField<int32_t>(j, "negative", 0, file), -3);
    EXPECT_EQ(GetField<int64_t>(j, "huge", 0, file), 5'000'000'000);
    EXPECT_FLOAT_EQ(GetField(j, "speed", 0.0f, file), 2.5f);
    EXPECT_DOUBLE_EQ(GetField(j, "count", 0.0, file), 7.0);  // an integer is a fine number
    EXPECT_EQ(GetField<std::string>(j, "name", "", file), "Crown");
    EXPECT_EQ(GetField(j, "list", nlohmann::json(), file).size(), 1u);
    EXPECT_EQ(GetField(j, "absent", 11, file), 11);
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 0);  // a missing field is normal

    struct Wrong {
        const char* field;
        std::function<bool()> keptDefault;
    };
    const Wrong wrong[] = {
        {"name", [&] { return GetField(j, "name", 4, file) == 4; }},
        {"speed", [&] { return GetField(j, "speed", 4, file) == 4; }},  // no silent truncation
        {"huge", [&] { return GetField<int32_t>(j, "huge", 4, file) == 4; }},
        {"negative", [&] { return GetField<uint32_t>(j, "negative", 4u, file) == 4u; }},
        {"count", [&] { return !GetField(j, "count", false, file); }},
        {"flag", [&] { return GetField<std::string>(j, "flag", "d", file) == "d"; }},
        {"nothing", [&] { return GetField<std::string>(j, "nothing", "d", file) == "d"; }},
    };
    for (const Wrong& w : wrong) {
        log->Clear();
        EXPECT_TRUE(w.keptDefault()) << w.field;
        EXPECT_EQ(log->Count(LogLevel::Error, std::string("levels.json: field \"") + w.field + "\""), 1) << w.field;
    }

    int value = 9;
    EXPECT_FALSE(ReadField(nlohmann::json::array(), "count", value, file));
    EXPECT_EQ(value, 9);
}

}  // namespace
}  // namespace Engine
