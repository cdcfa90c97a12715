/*
 * Checks the JSON entry points from the outside in: whole files, text parsed in memory, and single
 * typed fields. At each level a failure returns false or the caller's default, and the target
 * keeps what it held before. ReadJsonFile and ParseJson log their failures with the file or source
 * name, while TryParseJson hands the reason back as a string. The tests therefore fill their
 * targets with known values first and then look at both the target and the error.
 */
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
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned. Binary mode keeps the line ends as given.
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
    // The value missing after "b" is on the third line, which the error must name.
    const fs::path bad = Write("bad.json", "{\n  \"a\": 1,\n  \"b\": }\n");
    EXPECT_FALSE(ReadJsonFile(bad, out));
    EXPECT_EQ(log->Count(LogLevel::Error, bad.string()), 1);
    EXPECT_EQ(log->Count(LogLevel::Error, "line 3"), 1);

    const fs::path missing = dir_ / "missing.json";
    EXPECT_FALSE(ReadJsonFile(missing, out));
    EXPECT_EQ(log->Count(LogLevel::Error, missing.string()), 1);

    EXPECT_FALSE(ReadJsonFile(Write("empty.json", ""), out));
    // 1e309 is beyond the largest double, about 1.8e308, so the file is refused instead of
    // yielding infinity.
    EXPECT_FALSE(ReadJsonFile(Write("huge.json", R"({"Levels": [1e309]})"), out));
    // One error each for the bad, missing, empty and huge files.
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 4);
    EXPECT_EQ(out, before);
}

// Every document read from a file, the store or the network goes through this entry point, so a bad
// document is a logged failure there and never an exception or a stack overflow further on.
TEST(JsonParse, RefusesWhatWouldThrowOrNestTooDeepAndKeepsTheTarget) {
    // nested(3) gives "[[[]]]".
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    std::string deepObjects;
    // The objects are never closed, yet the expected reason is the depth, so the limit has to act
    // before the end of the text is reached.
    for (int i = 0; i < 100'000; ++i) deepObjects += R"({"a":)";
    struct Case {
        std::string text;
        const char* reason;  // part of the error; null when the text parses
    };
    // The last text needs its explicit length of 17 (8 + 1 + 8), because a plain literal would
    // stop at the NUL and leave a valid document.
    const Case cases[] = {
        {nested(kMaxJsonDepth), nullptr},
        {R"({"a": [1, 2.5, "x", null]})", nullptr},
        {nested(kMaxJsonDepth + 1), "nested deeper than 256"},
        {deepObjects, "nested deeper than 256"},
        {"[1e309]", "number overflow"},
        {"-1e309", "number overflow"},
        {R"({"speed": NaN})", "line 1"},
        {"{\n\"a\": 1,\n}", "line 3"},
        {"[1] [2]", "end of input"},
        {"", "syntax error"},
        {std::string("{\"a\": 1}\0{\"b\": 2}", 17), "a NUL byte at offset 8"},
    };
    for (const Case& c : cases) {
        // Both start with leftovers: a failure must leave "kept" alone, and a success must clear
        // "stale".
        nlohmann::json out = "kept";
        std::string error = "stale";
        const bool ok = TryParseJson(c.text, out, error);
        EXPECT_EQ(ok, c.reason == nullptr) << c.text.substr(0, 40);
        if (c.reason) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.text.substr(0, 40) << ": " << error;
            EXPECT_EQ(out, "kept");
        } else {
            EXPECT_TRUE(error.empty()) << error;
        }
    }
}

TEST(JsonParse, OrderedDocumentsKeepTheirOrderAndLogFailuresWithTheSource) {
    nlohmann::ordered_json ordered;
    // A plain nlohmann::json sorts its keys and would put "a" first.
    ASSERT_TRUE(ParseJson(R"({"b": 1, "a": {"d": 2, "c": 3}})", ordered, "store"));
    EXPECT_EQ(ordered.dump(), R"({"b":1,"a":{"d":2,"c":3}})");

    ScopedLogCapture log;
    nlohmann::json plain = 1;
    EXPECT_FALSE(ParseJson("[1e400]", plain, "answer from time server"));
    // 300 open brackets pass the limit of 256. The two members read earlier must still be there
    // afterwards.
    EXPECT_FALSE(ParseJson(std::string(300, '['), ordered, "save document"));
    EXPECT_EQ(log->Count(LogLevel::Error, "answer from time server: invalid JSON: "), 1);
    EXPECT_EQ(log->Count(LogLevel::Error, "save document: invalid JSON: nested deeper than 256"), 1);
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(ordered.size(), 2u);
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
    // 5000000000 doesn't fit in 32 bits, so the same field is refused below when read as int32_t.
    EXPECT_EQ(GetField<int64_t>(j, "huge", 0, file), 5'000'000'000);
    EXPECT_FLOAT_EQ(GetField(j, "speed", 0.0f, file), 2.5f);
    EXPECT_DOUBLE_EQ(GetField(j, "count", 0.0, file), 7.0);  // an integer is a fine number
    // The type is spelled out because "" would otherwise be deduced as a character pointer.
    EXPECT_EQ(GetField<std::string>(j, "name", "", file), "Crown");
    EXPECT_EQ(GetField(j, "list", nlohmann::json(), file).size(), 1u);
    EXPECT_EQ(GetField(j, "absent", 11, file), 11);
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 0);  // a missing field is normal

    // Each read has its own type, so the cases are closures that return true when the default came
    // back.
    struct Wrong {
        const char* field;
        std::function<bool()> keptDefault;
    };
    // The defaults differ from what a conversion would give: 2.5 cut down to an integer would be 2
    // and not 4, and -3 taken as unsigned would be 4294967293.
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
    // A document that is an array has no fields, so the read fails and the value stays.
    EXPECT_FALSE(ReadField(nlohmann::json::array(), "count", value, file));
    EXPECT_EQ(value, 9);
}

}  // namespace
}  // namespace Engine
