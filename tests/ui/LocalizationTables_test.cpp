// The shipped translation tables against the keys the game uses: the term keys fixed in code, the
// keys the configuration data names, and every language complete.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
// <regex> trips GCC 12's maybe-uninitialized check inside std::function at some optimisation levels.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/localization/CsvReader.h"

namespace {

namespace fs = std::filesystem;

// The macro has to name the folder without a trailing slash: parent_path() of ".../assets/" is
// ".../assets" again, and the source folder below would then be looked for inside the assets.
const fs::path kAssets = KERFUZZ_ASSETS_DIR;
const fs::path kSources = kAssets.parent_path() / "src";

// The order is part of the check: each table's header must list exactly these names in this order
// after Key, and a term's texts are indexed by it. Index 0, English, is the reference the other
// languages' places are compared with.
const std::vector<std::string> kLanguages = {"English [en-US]", "Russian [ru-RU]",    "German [de-DE]", "French [fr-FR]",
                                             "Spanish [es-ES]", "Portuguese [pt-BR]", "Turkish [tr-TR]"};

// Term keys the game's code asks for by name (keys built from data are checked below).
const std::vector<std::string> kCodeKeys = {
    "On", "Off", "FormatTimeDH", "FormatTimeHM", "FormatTimeMS", "Window.Shop.MoneyBonus",
    "Window.Confirmation.NeedMoreMoney", "Window.Confirmation.GoShop", "Window.Confirmation.ConfirmPurchase",
    "Window.Confirmation.Buy", "Vip.NextReward", "Vip.GetReward", "Vip.Subscribe", "Vip.DetailsPrise", "Vip.Rules",
    "Game.Resurrection.CountToken", "Game.Resurrection.WatchAd", "Game.Resurrection.UseTocken", "Result.Reward",
    "Game.Dropout.Remain", "Game.Dropout.Qualified", "DailyQuests.Update",
};

// Reads the bytes unchanged, so UTF-8 text arrives as stored. A file that can't be opened gives an
// empty string rather than an exception.
std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// One row of a table; `file` is kept so that a key found a second time can be reported with both
// places.
struct Term {
    std::string file;
    std::vector<std::string> texts;  // in kLanguages order
};

class LocalizationTablesTest : public ::testing::Test {
protected:
    // A failure while the whole suite loads would only skip its tests, so what goes wrong is
    // collected here and fails every test instead.
    static void SetUpTestSuite() {
        auto problem = [](std::string text) { problems_.push_back(std::move(text)); };
        for (const auto& entry : fs::directory_iterator(kAssets / "localization")) {
            if (entry.path().extension() != ".csv") continue;
            std::vector<Engine::CsvReader::Row> rows;
            std::string error;
            const std::string name = entry.path().filename().string();
            if (!Engine::CsvReader::Parse(ReadAll(entry.path()), rows, error)) {
                problem(name + ": " + error);
                continue;
            }
            // Seven languages and Key make 8 cells. Emptiness is tested first because the rest
            // reads rows[0]; without a usable header the whole file is skipped.
            if (rows.empty() || rows[0].size() != kLanguages.size() + 1) {
                problem(name + ": the header row should be Key and one column per language");
                continue;
            }
            // Wrong names are recorded but the rows are still read: the column count fits, so
            // further problems of the same file show up in the same run.
            if (rows[0][0] != "Key" || std::vector<std::string>(rows[0].begin() + 1, rows[0].end()) != kLanguages)
                problem(name + ": the header row names other columns");
            for (size_t r = 1; r < rows.size(); ++r) {
                const auto& row = rows[r];
                // Skipping a short or long row keeps the rule the tests index by: every stored
                // term has exactly one text per language. Row 1 in the message is the first row
                // below the header.
                if (row.size() != rows[0].size()) {
                    problem(name + " row " + std::to_string(r) + ": " + std::to_string(row.size()) + " cells");
                    continue;
                }
                // An existing key is left untouched by try_emplace, and `it` then points at the
                // earlier entry, so the message can name its file. A key repeated within one table
                // names that file twice.
                const auto [it, fresh] = terms_.try_emplace(row[0], Term{name, {row.begin() + 1, row.end()}});
                if (!fresh) problem(row[0] + " is in " + name + " and in " + it->second.file);
            }
        }
        // With an empty map, the loop over all terms would check nothing and pass.
        if (terms_.empty()) problem("no terms at all");
    }
    // The ASSERT is fatal, so a test body doesn't run on tables that failed to load; each problem
    // is listed before it.
    void SetUp() override {
        for (const auto& p : problems_) ADD_FAILURE() << p;
        ASSERT_TRUE(problems_.empty());
    }
    // Static because the tables are loaded once for the whole suite, while each test gets its own
    // fixture object. The tests only read them.
    static std::map<std::string, Term> terms_;
    static std::vector<std::string> problems_;
};

std::vector<std::string> LocalizationTablesTest::problems_;
std::map<std::string, Term> LocalizationTablesTest::terms_;

// The {n} places a text uses.
std::set<std::string> Places(const std::string& text) {
    // The match runs from the brace to its end, format included: "{0}h {1:02}m" gives "{0}" and
    // "{1:02}", and "{1}" would count as a different place. "{}" and "{name}" aren't matched, as a
    // digit must follow the brace.
    static const std::regex place(R"(\{\d+[^}]*\})");
    std::set<std::string> places;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), place); it != std::sregex_iterator(); ++it)
        places.insert(it->str());
    // Being a set, it ignores order and repeats, so a translation may move its places around.
    return places;
}

TEST_F(LocalizationTablesTest, EveryTermHasAValidTextInEveryLanguage) {
    for (const auto& [key, term] : terms_) {
        // The loop below also visits English itself; its places match trivially, but it still has
        // to be non-empty and a valid format.
        const std::set<std::string> english = Places(term.texts[0]);
        for (size_t l = 0; l < kLanguages.size(); ++l) {
            const std::string& text = term.texts[l];
            EXPECT_FALSE(text.empty()) << key << " has no " << kLanguages[l] << " text";
            EXPECT_EQ(Places(text), english) << key << " in " << kLanguages[l] << ": " << text;
            // Three integers serve {0} to {2}. An unclosed brace, a {3} or a format that doesn't
            // suit an integer throws; arguments a text leaves unused don't matter.
            EXPECT_NO_THROW((void)fmt::format(fmt::runtime(text), 1, 2, 3)) << key << " in " << kLanguages[l];
        }
    }
}

TEST_F(LocalizationTablesTest, TheKeysTheCodeAsksForAreTranslated) {
    std::set<std::string> keys(kCodeKeys.begin(), kCodeKeys.end());
    // Keys written as literals in lookups or in *_LOC / *_STR constants anywhere in the game's code.
    const std::regex lookup(R"((?:GetLoc|FormatLoc|IsExistLoc)\(\s*\"([^\"]+)\")");
    // Group 1 of either pattern is the key: `TITLE_LOC = "Result.Reward"` gives Result.Reward. A
    // lookup is matched up to the closing quote only, so a literal prefix joined to a variable
    // inside the call would be taken for a whole key.
    const std::regex constant(R"(\b[A-Z_]*(?:_LOC|_STR|LOC_KEY)\w*\s*=\s*\"([^\"]+)\")");
    int scanned = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kSources)) {
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        if (entry.path().string().find("/engine/") != std::string::npos) continue;
        ++scanned;
        const std::string text = ReadAll(entry.path());
        for (const auto* pattern : {&lookup, &constant})
            for (auto it = std::sregex_iterator(text.begin(), text.end(), *pattern); it != std::sregex_iterator(); ++it)
                keys.insert((*it)[1].str());
    }
    // Guards against a scan that found hardly any sources, which would leave little more than the
    // fixed list to check.
    EXPECT_GT(scanned, 20);
    for (const auto& key : keys) EXPECT_TRUE(terms_.contains(key)) << "no translation of \"" << key << "\" (code)";
}

// Walks arrays and objects to any depth. Iterating an object yields its values, so member names
// aren't collected; numbers, booleans and nulls are passed over.
void CollectStrings(const nlohmann::json& value, std::vector<std::string>& out) {
    if (value.is_string()) out.push_back(value.get<std::string>());
    else if (value.is_structured())
        for (const auto& item : value) CollectStrings(item, out);
}

// A missing file becomes an empty object, so the callers' value() falls back to an empty array and
// their loops do nothing. Malformed JSON throws and fails the test.
nlohmann::json Config(const char* name) {
    const fs::path path = kAssets / "configs" / name;
    return fs::exists(path) ? nlohmann::json::parse(ReadAll(path)) : nlohmann::json::object();
}

TEST_F(LocalizationTablesTest, TheKeysTheGameDataNamesAreTranslated) {
    std::map<std::string, std::string> keys;  // key -> where it comes from
    const nlohmann::json skins = Config("SkinsConfig.json");
    for (const char* list : {"BodyColorSkins", "FaceSkins", "EmotionSkins"})
        for (const auto& skin : skins.value(list, nlohmann::json::array()))
            keys["Skin." + skin.at("IdSkin").get<std::string>() + ".Name"] = "SkinsConfig.json";
    // A rarity's Name is itself the term key, with no prefix or suffix added.
    for (const auto& rarity : skins.value("TypeRaritySkinInfos", nlohmann::json::array()))
        keys[rarity.at("Name").get<std::string>()] = "SkinsConfig.json";
    // Has to stay ahead of the quests and windows: here it counts distinct keys from the skins
    // alone, and so notices a missing or renamed list that value() would hide.
    ASSERT_GE(keys.size(), 40u);
    for (const auto& quest : Config("DailyQuestsConfig.json").value("DailyQuests", nlohmann::json::array()))
        for (const char* part : {".Name", ".Desc"})
            keys["DailyQuests." + quest.at("Id").get<std::string>() + part] = "DailyQuestsConfig.json";
    for (const auto& row : Config("WindowsSettings.json").value("WindowsNames", nlohmann::json::array()))
        if (const std::string name = row.value("Name", ""); !name.empty()) keys[name] = "WindowsSettings.json";

    // Any other text of the data shaped like a term key of one of the tables' families.
    std::set<std::string> families;
    // The family is the part before the first dot: "Window.Shop.MoneyBonus" gives "Window", while
    // "On" gives none.
    for (const auto& [key, term] : terms_)
        if (const auto dot = key.find('.'); dot != std::string::npos) families.insert(key.substr(0, dot));
    // Needs a capital first and at least one dotted part, over the whole string. A file name such
    // as "Icon.png" fits too, which is why the family must also be known.
    const std::regex shape(R"([A-Z][A-Za-z0-9]*(\.[A-Za-z0-9_]+)+)");
    for (const char* folder : {"configs", "scenes", "prefabs"}) {
        if (!fs::exists(kAssets / folder)) continue;
        for (const auto& entry : fs::directory_iterator(kAssets / folder)) {
            if (entry.path().extension() != ".json") continue;
            std::vector<std::string> strings;
            CollectStrings(nlohmann::json::parse(ReadAll(entry.path())), strings);
            // emplace keeps the origin already recorded for a key found above.
            for (const auto& s : strings)
                if (std::regex_match(s, shape) && families.contains(s.substr(0, s.find('.'))))
                    keys.emplace(s, entry.path().filename().string());
        }
    }
    for (const auto& [key, where] : keys) EXPECT_TRUE(terms_.contains(key)) << "no translation of \"" << key << "\" (" << where << ")";
}

}  // namespace
