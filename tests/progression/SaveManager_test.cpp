// The two save documents: first start, documents from other writers, unreadable documents, round
// trips, record lookup and the size report.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/io/PreferencesStore.h"
#include "monetisation/AdSaveData.h"
#include "monetisation/AnalyticSaveData.h"
#include "monetisation/DoublingRewardSaveData.h"
#include "monetisation/RateUsSaveData.h"
#include "monetisation/ResurrectionSaveData.h"
#include "monetisation/VipSaveData.h"
#include "progression/BattlePassSaveData.h"
#include "progression/DailyQuestsSaveData.h"
#include "progression/DateTimeSaveData.h"
#include "progression/EconomySaveData.h"
#include "progression/PlayerSaveData.h"
#include "progression/SaveManager.h"
#include "progression/SettingSaveDate.h"
#include "progression/ShopSaveData.h"
#include "progression/SkinsSaveData.h"
#include "support/FileSizeLimit.h"

namespace Kerfuzz::Save {
namespace {

using Engine::DateTime;
using Engine::DateTimeKind;
using Engine::LogLevel;
using Json = nlohmann::ordered_json;

// Binary mode keeps the bytes as they are, which matters where a stored copy is compared with this
// text. A missing file gives an empty string, not an error of its own.
std::string Fixture(const std::string& name) {
    std::ifstream file(std::filesystem::path(KERFUZZ_FIXTURES_DIR) / "save" / name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class SaveManagerTest : public ::testing::Test {
protected:
    SaveManagerTest() : store_(":memory:") {}

    // Plays a restart: a new manager on the same store, so only what was stored carries over. The
    // store has to be set before Initialize reads from it. References and record pointers from an
    // earlier Start dangle after this call.
    SaveManager& Start() {
        manager_ = std::make_unique<SaveManager>();
        manager_->SetPreferencesStore(store_);
        manager_->Initialize();
        return *manager_;
    }
    // The stored document's records: key -> record JSON, in stored order.
    std::vector<std::pair<std::string, Json>> Records(const char* key) {
        std::vector<std::pair<std::string, Json>> records;
        const Json document = Json::parse(store_.GetString(key));
        for (const auto& [name, text] : document.at("SaveDatas").items()) {
            EXPECT_TRUE(text.is_string()) << name << " must be stored as JSON text";
            // Second parse: the document's own parse yields only a string such as
            // {"_softMoney":0}, and this turns that string into the record.
            records.emplace_back(name, Json::parse(text.get<std::string>()));
        }
        return records;
    }

    // Declared before the manager, so it is destroyed after it and the manager's store outlives
    // the manager.
    Engine::PreferencesStore store_;
    std::unique_ptr<SaveManager> manager_;
};

TEST_F(SaveManagerTest, FirstStartWritesEveryRecordWithItsDefaultsInOrder) {
    SaveManager& saves = Start();
    // Initialize alone stores nothing on an empty store; both documents appear only with the
    // ForceSave below.
    EXPECT_FALSE(store_.HasKey(SaveManager::SAVE_KEY));
    EXPECT_FALSE(store_.HasKey(SaveManager::LOCAL_SAVE_KEY));
    saves.ForceSave();

    // Member names, order and defaults of every record, as another reader expects them.
    const std::vector<std::pair<std::string, const char*>> main = {
        {"EconomySaveData", R"({"_softMoney":0,"_hardMoney":0})"},
        {"SkinsSaveData", R"({"_openSkins":[]})"},
        {"PlayerSaveData", R"({"PlayerSkin":null})"},
        {"ShopSaveData", R"({"RegularItemSkins":null,"BonusItemSkins":null,"BoughtPackIds":null,"DateTimeUpdate":"0001-01-01T00:00:00"})"},
        {"BattlePassSaveData", R"({"_curIdSeason":-1,"_battlePassSeasonDatas":[]})"},
        {"AdSaveData", R"({"AdOn":true,"SoftRewardAd":null})"},
        {"DoublingRewardSaveData", R"({"CountRefusals":0,"FreeUse":true})"},
        {"DailyQuestsSaveData", R"({"DailyQuests":null,"DateTimeUpdate":"0001-01-01T00:00:00"})"},
        {"ResurrectionSaveData", R"({"_tokenResurrection":0})"},
        {"VipSaveData", R"({"_last_reward_day_string":null})"},
        {"AnalyticSaveData", R"({"LastLevelName":"","_levelCount":0,"_lastLevelRandom":0})"},
    };
    const std::vector<std::pair<std::string, const char*>> local = {
        {"SettingSaveDate", R"({"IsSound":true,"IsMusic":true,"LanguageCode":""})"},
        {"DateTimeSaveData", R"({"GetDateTimeDatas":null})"},
        {"RateUsSaveData", R"({"IsRateUsAccept":false,"DateShow":"0001-01-01T00:00:00"})"},
    };
    for (const auto& [key, expected] : {std::pair{SaveManager::SAVE_KEY, &main}, std::pair{SaveManager::LOCAL_SAVE_KEY, &local}}) {
        const auto records = Records(key);
        // Stops here on a different count, because the loop below indexes the expected list with
        // the stored one's positions.
        ASSERT_EQ(records.size(), expected->size()) << key;
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].first, (*expected)[i].first) << key << " #" << i;
            // Dumping both sides drops the spacing but keeps the member order, so a renamed or
            // moved member fails as well as a wrong default.
            EXPECT_EQ(records[i].second.dump(), Json::parse((*expected)[i].second).dump()) << records[i].first;
        }
    }
    EXPECT_EQ(saves.MainRecordKeys().size(), main.size());
    // Indented, as the documents are meant to be read by people too.
    EXPECT_NE(store_.GetString(SaveManager::SAVE_KEY).find("\n  \"SaveDatas\": {"), std::string::npos);
}

TEST_F(SaveManagerTest, DocumentsOfOtherWritersLoad) {
    struct Case {
        const char* fixture;
        const char* key;
        std::vector<std::pair<LogLevel, std::string>> logs;  // each expected exactly once
        int saveExceptions;
        std::function<void(SaveManager&)> check;
        std::vector<std::string> keptAside = {};  // records copied aside before their defaults replace them
    };
    const std::vector<Case> cases = {
        {"main_other_writer.json", SaveManager::SAVE_KEY,
         {{LogLevel::Warning, "Unknow key LegacySaveData, value : {\"Level\": 3}"}}, 0,
         [](SaveManager& s) {
             EXPECT_EQ(s.GetSaveData<EconomySaveData>()->SoftMoney(), 120);
             EXPECT_EQ(s.GetSaveData<EconomySaveData>()->HardMoney(), 7);
             EXPECT_EQ(s.GetSaveData<SkinsSaveData>()->OpenSkins(),
                       (std::vector<std::string>{"DefaultBodyColor", "DefaultFace", "BodyRed"}));
             const auto& skin = s.GetSaveData<PlayerSaveData>()->PlayerSkin;
             // An ASSERT inside a lambda returns from that lambda only: the rest of this check is
             // skipped, but the loop over the cases goes on.
             ASSERT_TRUE(skin);
             EXPECT_EQ(skin->BodyColorSkin, "BodyRed");
             EXPECT_EQ(skin->FaceSkin, "FaceWink");
             EXPECT_EQ(skin->EmotionSkin, "");
             const auto* shop = s.GetSaveData<ShopSaveData>();
             // 10:00 at +03:00 is 07:00 in UTC, so dropping the offset would show as a difference
             // of three hours.
             EXPECT_EQ(shop->DateTimeUpdate, DateTime(2024, 3, 1, 7, 0, 0, DateTimeKind::Utc));  // +03:00 honoured
             ASSERT_TRUE(shop->RegularItemSkins);
             ASSERT_EQ(shop->RegularItemSkins->size(), 1u);
             EXPECT_EQ(shop->RegularItemSkins->front().IdSkin, "FaceCat");
             EXPECT_TRUE(shop->RegularItemSkins->front().IsDiscount);
             EXPECT_FALSE(shop->RegularItemSkins->front().IsBuy);
             // A list that is null is told apart from one that is empty; the round-trip test below
             // stores the empty kind.
             EXPECT_FALSE(shop->BonusItemSkins);
             const auto* pass = s.GetSaveData<BattlePassSaveData>();
             EXPECT_EQ(pass->CurIdSeason(), 2);
             EXPECT_EQ(pass->CurExp(), 40);
             EXPECT_TRUE(pass->IsRewardRecived(1));
             EXPECT_FALSE(pass->IsRewardRecived(2));
         }},
        {"main_economy_only.json", SaveManager::SAVE_KEY, {}, 0,
         [](SaveManager& s) {
             EXPECT_EQ(s.GetSaveData<EconomySaveData>()->SoftMoney(), 250);
             EXPECT_EQ(s.GetSaveData<EconomySaveData>()->HardMoney(), 12);
             // Records the document doesn't hold start from the same defaults as on a first start,
             // for example season -1, and their absence counts as no read error.
             EXPECT_TRUE(s.GetSaveData<SkinsSaveData>()->OpenSkins().empty());
             EXPECT_FALSE(s.GetSaveData<PlayerSaveData>()->PlayerSkin);
             EXPECT_EQ(s.GetSaveData<BattlePassSaveData>()->CurIdSeason(), -1);
         }},
        {"main_bad_records.json", SaveManager::SAVE_KEY,
         {{LogLevel::Error, "String for loading is null or empty!!!"}}, 3,  // skins, player, resurrection
         [](SaveManager& s) {
             EXPECT_EQ(s.GetSaveData<EconomySaveData>()->SoftMoney(), 0);  // "{}" is the defaults
             EXPECT_TRUE(s.GetSaveData<SkinsSaveData>()->OpenSkins().empty());
             EXPECT_FALSE(s.GetSaveData<PlayerSaveData>()->PlayerSkin);
             EXPECT_EQ(s.GetSaveData<ResurrectionSaveData>()->TokenResurrection(), 0);
             EXPECT_EQ(s.GetSaveData<AnalyticSaveData>()->LastLevelName, "series");  // its neighbours still load
             EXPECT_EQ(s.GetSaveData<AnalyticSaveData>()->LevelCount(), 4);
         },
         {"SkinsSaveData", "PlayerSaveData", "ResurrectionSaveData"}},
        {"local_other_writer.json", SaveManager::LOCAL_SAVE_KEY, {}, 0,
         [](SaveManager& s) {
             const auto* setting = s.GetSaveData<SettingSaveDate>();
             EXPECT_EQ(setting->LanguageCode, "de-DE");
             EXPECT_FALSE(setting->IsMusic);
             EXPECT_TRUE(setting->IsSound);
             const auto& times = s.GetSaveData<DateTimeSaveData>()->GetDateTimeDatas;
             ASSERT_TRUE(times && times->contains("TimeSystemUnasleep"));
             EXPECT_EQ(times->at("TimeSystemUnasleep").DateTime, DateTime(2025, 5, 1, 12, 0, 0, 250, DateTimeKind::Utc));
             EXPECT_DOUBLE_EQ(times->at("TimeSystemUnasleep").Unasleep, 1234.5);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        // Also clears the ".corrupt" copies of the case before, which could otherwise satisfy or
        // disturb the checks on this one.
        store_.DeleteAll();
        store_.SetString(c.key, Fixture(c.fixture));
        // Has to start before Start, because the documents are read, and their problems logged,
        // inside Initialize.
        Engine::ScopedLogCapture log;
        SaveManager& saves = Start();
        for (const auto& [level, text] : c.logs) EXPECT_EQ(log->Count(level, text), 1) << text;
        EXPECT_EQ(log->Count(LogLevel::Error, "Save Exception "), c.saveExceptions);
        // One such line for each record copied aside. In the bad-records case that is 3, matching
        // the 3 exceptions; the empty record text is reported by its own message and isn't among
        // the copies.
        EXPECT_EQ(log->Count(LogLevel::Error, "can't be read"), static_cast<int>(c.keptAside.size()));
        // The copies are compared with the record texts of the fixture itself, under keys such as
        // SaveDatas.SkinsSaveData.corrupt.
        const Json stored = Json::parse(Fixture(c.fixture)).at("SaveDatas");
        for (const std::string& record : c.keptAside)
            EXPECT_EQ(store_.GetString(std::string(c.key) + "." + record + ".corrupt"), stored.at(record).get<std::string>())
                << record;
        c.check(saves);

        // The next save writes the registered records only, in their order, and reads back the same.
        saves.ForceSave();
        std::vector<std::string> keys;
        for (const auto& [name, record] : Records(c.key)) keys.push_back(name);
        // Unknown records are dropped by the save and absent ones are added, so LegacySaveData is
        // gone and the economy-only document grows to the full list. The test on c.key compares
        // pointers, not letters, so a case must use the SaveManager constant and not a literal of
        // its own.
        EXPECT_EQ(keys, c.key == SaveManager::SAVE_KEY ? saves.MainRecordKeys() : saves.LocalRecordKeys());
        c.check(Start());
    }
}

TEST_F(SaveManagerTest, AnUnreadableDocumentIsKeptAsideAndItsRecordsStartFromDefaults) {
    struct Case {
        const char* what;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"cut off mid-way", Fixture("main_truncated.json")},
        {"not an object", "[\"EconomySaveData\"]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store_.DeleteAll();
        store_.SetString(SaveManager::SAVE_KEY, c.text);
        Engine::ScopedLogCapture log;
        SaveManager& saves = Start();
        // The comma at the end of the text tells this key from a numbered one such as
        // SaveDatas.corrupt.2.
        EXPECT_EQ(log->Count(LogLevel::Error, "kept under SaveDatas.corrupt,"), 1);
        EXPECT_EQ(store_.GetString("SaveDatas.corrupt"), c.text);
        EXPECT_EQ(saves.GetSaveData<EconomySaveData>()->SoftMoney(), 0);
        // 5 differs from the default of 0, so the last check of this loop can only pass if the new
        // document was written and read.
        saves.GetSaveData<EconomySaveData>()->SetSoftMoney(5);
        saves.ForceSave();
        EXPECT_EQ(store_.GetString("SaveDatas.corrupt"), c.text);  // survives the save that replaced it
        EXPECT_EQ(Start().GetSaveData<EconomySaveData>()->SoftMoney(), 5);
    }

    // A second, different unreadable document doesn't overwrite the first copy; the same one again
    // isn't copied twice.
    store_.SetString(SaveManager::SAVE_KEY, "{broken");
    Start();
    EXPECT_EQ(store_.GetString("SaveDatas.corrupt.2"), "{broken");
    store_.SetString(SaveManager::SAVE_KEY, "{broken");
    Start();
    EXPECT_FALSE(store_.HasKey("SaveDatas.corrupt.3"));

    // Valid JSON, but a string where an object is needed. The local document counts its copies
    // apart from the main one, so it gets the plain ".corrupt" key although the main document
    // already has two copies.
    store_.SetString(SaveManager::LOCAL_SAVE_KEY, "\"LocalSaveDatas\"");
    Engine::ScopedLogCapture log;
    Start();
    EXPECT_EQ(log->Count(LogLevel::Error, "kept under LocalSaveDatas.corrupt,"), 1);
}

TEST_F(SaveManagerTest, EveryRecordRoundTrips) {
    SaveManager& saves = Start();
    saves.GetSaveData<EconomySaveData>()->SetSoftMoney(1500);
    // The largest int32_t. One more, 2147483648, makes a record unreadable, as a later test shows
    // for the token count.
    saves.GetSaveData<EconomySaveData>()->SetHardMoney(2147483647);
    saves.GetSaveData<SkinsSaveData>()->OpenSkins() = {"DefaultBodyColor", "DefaultFace", "EmotionDance"};
    saves.GetSaveData<PlayerSaveData>()->PlayerSkin = PlayerSkin{"BodyGold", "FaceNinja", "EmotionDance"};
    auto* shop = saves.GetSaveData<ShopSaveData>();
    shop->RegularItemSkins = std::vector<ItemSkin>{{"FaceCat", true}, {"BodyLava", false}};
    shop->RegularItemSkins->back().IsBuy = true;
    shop->BonusItemSkins = std::vector<ItemSkin>{};
    shop->BoughtPackIds = std::vector<std::string>{"starter", "мега"};
    // The odd number of ticks gives the time a fraction that isn't round, so a writer that
    // shortens it fails the tick comparison below.
    shop->DateTimeUpdate = DateTime(2026, 1, 2, 3, 4, 5, DateTimeKind::Utc).AddTicks(1234567);
    saves.GetSaveData<BattlePassSaveData>()->SetNewSeason(1);
    saves.GetSaveData<BattlePassSaveData>()->AddPointForCurSeason(70);
    saves.GetSaveData<BattlePassSaveData>()->AddRecivedReward();
    saves.GetSaveData<AdSaveData>()->AdOn = false;
    saves.GetSaveData<AdSaveData>()->SoftRewardAd = SoftRewardAd{false, DateTime(2026, 2, 3, 0, 0, 0, DateTimeKind::Utc)};
    saves.GetSaveData<DoublingRewardSaveData>()->CountRefusals = 3;
    saves.GetSaveData<DailyQuestsSaveData>()->DailyQuests = std::vector<DailyQuestData>{{"win_levels", 2, false}};
    saves.GetSaveData<ResurrectionSaveData>()->SetTokenResurrection(4);
    saves.GetSaveData<VipSaveData>()->SetLastRewardDay(DateTime(2026, 3, 4, 5, 6, 7));
    // The quote and the line break are escaped twice, once in the record's text and again when
    // that text becomes a string in the document: a quote turns into \" and then into \\\".
    saves.GetSaveData<AnalyticSaveData>()->LastLevelName = "Race \"Meadow\"\n";
    saves.GetSaveData<SettingSaveDate>()->LanguageCode = "tr-TR";
    saves.GetSaveData<DateTimeSaveData>()->GetDateTimeDatas =
        std::map<std::string, DateTimeUnasleepData>{{"TimeSystemUnasleep", {DateTime(2026, 4, 5, 6, 7, 8, DateTimeKind::Utc), 98765.4321}}};
    saves.GetSaveData<RateUsSaveData>()->IsRateUsAccept = true;
    saves.ForceSave();
    // Copied now because the shop pointer belongs to the manager that the next Start destroys.
    const int64_t shopTicks = shop->DateTimeUpdate.Ticks();
    const std::string main = store_.GetString(SaveManager::SAVE_KEY);
    const std::string local = store_.GetString(SaveManager::LOCAL_SAVE_KEY);

    Engine::ScopedLogCapture log;
    SaveManager& again = Start();
    // A value that had to be corrected or replaced by a default while loading would leave a
    // warning or an error here.
    EXPECT_EQ(log->CountLevel(LogLevel::Error) + log->CountLevel(LogLevel::Warning), 0);
    again.ForceSave();
    // Loading and saving again must give the same text, which covers the members with no check of
    // their own. It can't reveal a value already lost in the first save, so a few are also
    // compared directly below.
    EXPECT_EQ(store_.GetString(SaveManager::SAVE_KEY), main);
    EXPECT_EQ(store_.GetString(SaveManager::LOCAL_SAVE_KEY), local);
    EXPECT_EQ(again.GetSaveData<ShopSaveData>()->DateTimeUpdate.Ticks(), shopTicks);
    // The record keeps this as text, and the time of day comes back along with the date.
    EXPECT_EQ(again.GetSaveData<VipSaveData>()->LastRewardDay(), DateTime(2026, 3, 4, 5, 6, 7));
    EXPECT_EQ(again.GetSaveData<EconomySaveData>()->HardMoney(), 2147483647);
}

// A complete record type that the manager doesn't know, so a failed lookup can only come from the
// missing registration.
class UnregisteredSaveData : public BaseSaveData<UnregisteredSaveData> {
public:
    int32_t Value = 0;
    static constexpr auto SaveFields() { return std::tuple{Field("Value", &UnregisteredSaveData::Value)}; }
};

TEST_F(SaveManagerTest, ASaveBeforeTheDocumentsWereReadWritesNothing) {
    store_.SetString(SaveManager::SAVE_KEY, Fixture("main_economy_only.json"));
    // Built by hand because Start would call Initialize. If this save went through, the defaults
    // would replace the stored balances of 250 and 12 with zeros.
    SaveManager early;
    early.SetPreferencesStore(store_);
    Engine::ScopedLogCapture log;
    early.ForceSave();
    EXPECT_EQ(log->Count(LogLevel::Error, "nothing is written"), 1);
    EXPECT_EQ(store_.GetString(SaveManager::SAVE_KEY), Fixture("main_economy_only.json"));
    EXPECT_FALSE(store_.HasKey(SaveManager::LOCAL_SAVE_KEY));
}

TEST_F(SaveManagerTest, RecordsAreFoundInBothDocumentsAndUnknownTypesAreReported) {
    SaveManager& saves = Start();
    EXPECT_NE(saves.GetSaveData<SettingSaveDate>(), nullptr);  // after the main document misses
    EXPECT_EQ(saves.GetSaveData<SettingSaveDate>(), saves.GetSaveData<SettingSaveDate>());  // the live record
    Engine::ScopedLogCapture log;
    EXPECT_EQ(saves.GetSaveData<UnregisteredSaveData>(), nullptr);
    // The message carries the full type name, so moving or renaming the class or its namespaces
    // changes the expected text.
    EXPECT_EQ(log->Count(LogLevel::Error, "SaveData type Kerfuzz::Save::(anonymous namespace)::UnregisteredSaveData isn't registered"), 1);
}

TEST_F(SaveManagerTest, LargeDocumentsAreStoredAndReportedByTheirSizeAsUtf16) {
    struct Case {
        const char* what;
        std::string name;
        int warnings;
        int errors;
    };
    std::string cyrillic;
    for (int i = 0; i < 270 * 1024; ++i) cyrillic += "я";  // 540 KB as UTF-16, 1080 KB as UTF-8
    // A plain letter takes two bytes in UTF-16, so 300 * 1024 of them count as 600 KB. The cases
    // place the start of the warning at 540 KB or below and that of the error above 600 KB, up to
    // 800 KB. Counted as UTF-8, the Cyrillic name would be 1080 KB and bring an error instead of a
    // warning.
    const std::vector<Case> cases = {
        {"small", "series", 0, 0},
        {"600 KB", std::string(300 * 1024, 'a'), 1, 0},
        {"800 KB", std::string(400 * 1024, 'a'), 0, 1},
        {"two-byte letters count once", cyrillic, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store_.DeleteAll();
        SaveManager& saves = Start();
        saves.GetSaveData<AnalyticSaveData>()->LastLevelName = c.name;
        Engine::ScopedLogCapture log;
        saves.ForceSave();
        const char* text = "SaveData have size ";
        EXPECT_EQ(log->Count(LogLevel::Warning, text), c.warnings);
        // Both levels share one text, so the two counts together show that a size brings a warning
        // or an error but not both.
        EXPECT_EQ(log->Count(LogLevel::Error, text), c.errors);
        EXPECT_EQ(Start().GetSaveData<AnalyticSaveData>()->LastLevelName, c.name);  // stored all the same
    }
}

}  // namespace
}  // namespace Kerfuzz::Save

namespace Kerfuzz::Save {
namespace {

// Record by record: a record that can't be read fails alone, is copied aside under its own key and
// starts from its defaults; its neighbours load.
TEST_F(SaveManagerTest, ARecordThatCantBeReadFailsAloneAndIsKeptUnderItsOwnKey) {
    struct Bad {
        const char* record;
        std::string kept;  // the text expected under "SaveDatas.<record>.corrupt"
    };
    // The brackets balance, so the depth alone makes this record unreadable. It sits inside a
    // string, so the document around it still parses.
    const std::string deep = "{\"_softMoney\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    Json document = Json::object();
    // A reference into the document: later changes through it show up in document.dump(). Adding
    // another key to the document itself could move the storage of ordered_json and leave this
    // reference dangling.
    Json& records = document["SaveDatas"];
    records["AnalyticSaveData"] = "{\"_levelCount\": 4}";
    // One above the largest int32_t. The record has to fail, not wrap round to a negative count.
    records["ResurrectionSaveData"] = "{\"_tokenResurrection\": 2147483648}";
    // A number where the record's text belongs; the copy holds it as JSON text, "17".
    records["VipSaveData"] = 17;
    records["SkinsSaveData"] = "not json";
    records["EconomySaveData"] = deep;
    // An object stored directly and not as text. Its copy is the compact dump, so the expected
    // text below has lost the spaces.
    records["PlayerSaveData"] = Json::parse(R"({"PlayerSkin": {"FaceSkin": "FaceCat"}})");
    const std::vector<Bad> bad = {
        {"ResurrectionSaveData", "{\"_tokenResurrection\": 2147483648}"},
        {"VipSaveData", "17"},
        {"SkinsSaveData", "not json"},
        {"EconomySaveData", deep},
        {"PlayerSaveData", R"({"PlayerSkin":{"FaceSkin":"FaceCat"}})"},
    };
    store_.SetString(SaveManager::SAVE_KEY, document.dump());
    {
        Engine::ScopedLogCapture log;
        SaveManager& saves = Start();
        EXPECT_EQ(saves.GetSaveData<AnalyticSaveData>()->LevelCount(), 4);
        EXPECT_EQ(saves.GetSaveData<ResurrectionSaveData>()->TokenResurrection(), 0);
        EXPECT_EQ(saves.GetSaveData<EconomySaveData>()->SoftMoney(), 0);
        EXPECT_FALSE(saves.GetSaveData<PlayerSaveData>()->PlayerSkin);
        // One line for each of the 5 bad records, which also shows that the readable
        // AnalyticSaveData wasn't copied.
        EXPECT_EQ(log->Count(LogLevel::Error, "kept under SaveDatas."), static_cast<int>(bad.size()));
        EXPECT_FALSE(store_.HasKey("SaveDatas.corrupt"));  // the document itself was readable
        for (const Bad& b : bad)
            EXPECT_EQ(store_.GetString(std::string("SaveDatas.") + b.record + ".corrupt"), b.kept) << b.record;
        saves.ForceSave();
    }
    for (const Bad& b : bad)  // the copies outlive the save that replaced the records
        EXPECT_EQ(store_.GetString(std::string("SaveDatas.") + b.record + ".corrupt"), b.kept) << b.record;

    // The same bad text again is not copied twice; a different one gets the next key.
    records = Json::object();
    // Emptying the records just above leaves this as the only one. Its text equals the copy made
    // earlier under SaveDatas.SkinsSaveData.corrupt, so no second key may appear.
    records["SkinsSaveData"] = "not json";
    store_.SetString(SaveManager::SAVE_KEY, document.dump());
    Start();
    EXPECT_FALSE(store_.HasKey("SaveDatas.SkinsSaveData.corrupt.2"));
    records["SkinsSaveData"] = "still not json";
    store_.SetString(SaveManager::SAVE_KEY, document.dump());
    Start();
    EXPECT_EQ(store_.GetString("SaveDatas.SkinsSaveData.corrupt.2"), "still not json");
}

TEST_F(SaveManagerTest, NegativeBalancesAndTokenCountsLoadAsZero) {
    Json document;
    document["SaveDatas"]["EconomySaveData"] = R"({"_softMoney": -5, "_hardMoney": 3})";
    document["SaveDatas"]["ResurrectionSaveData"] = R"({"_tokenResurrection": -2})";
    store_.SetString(SaveManager::SAVE_KEY, document.dump());
    Engine::ScopedLogCapture log;
    SaveManager& saves = Start();
    // The value is corrected member by member: -5 becomes 0 while the 3 beside it stays. Two
    // negative values in two records give the two warnings counted below, unlike a number too
    // large for int32_t, which costs the whole record.
    EXPECT_EQ(saves.GetSaveData<EconomySaveData>()->SoftMoney(), 0);
    EXPECT_EQ(saves.GetSaveData<EconomySaveData>()->HardMoney(), 3);
    EXPECT_EQ(saves.GetSaveData<ResurrectionSaveData>()->TokenResurrection(), 0);
    EXPECT_EQ(log->Count(LogLevel::Warning, "loads as 0"), 2);
}

// Damaged or hostile documents: nested far too deep, or with very many record keys. Neither may
// crash the start or take long; the deep one is kept aside like any unreadable document.
TEST_F(SaveManagerTest, DeepOrHugeDocumentsReadQuicklyAndSafely) {
    // Here the nesting is in the document itself and not in a record's text, so the whole document
    // is unreadable and the copy goes under the document's key.
    const std::string deep = "{\"SaveDatas\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    store_.SetString(SaveManager::SAVE_KEY, deep);
    {
        Engine::ScopedLogCapture log;
        Start();
        EXPECT_EQ(log->Count(LogLevel::Error, "kept under SaveDatas.corrupt"), 1);
    }

    // The escapes are those of C++ and of JSON together; the stored text reads "{\"_softMoney\":
    // 9}". This one known record must still load with 200000 unknown keys after it.
    std::string wide = "{\"SaveDatas\": {\"EconomySaveData\": \"{\\\"_softMoney\\\": 9}\"";
    for (int i = 0; i < 200000; ++i) wide += ",\"Legacy" + std::to_string(i) + "\": \"{}\"";
    wide += "}}";
    store_.SetString(SaveManager::SAVE_KEY, wide);
    Engine::ScopedLogCapture log;
    const auto started = std::chrono::steady_clock::now();
    SaveManager& saves = Start();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(seconds, 5.0);  // quadratic parsing took half a minute
    EXPECT_EQ(saves.GetSaveData<EconomySaveData>()->SoftMoney(), 9);
    // The bound leaves room for 20 single warnings and the summary line, so the log doesn't grow
    // with the number of unknown keys.
    EXPECT_LE(log->CountLevel(LogLevel::Warning), 21);  // the first unknown keys, then one sum
    EXPECT_EQ(log->Count(LogLevel::Warning, "more unknown keys"), 1);
}

// A document the store holds as another type (an integer, a blob) is copied aside as it is stored.
TEST(SaveManagerStoreTest, ADocumentStoredAsAnotherTypeIsKeptAsStored) {
    const auto dir = std::filesystem::temp_directory_path() / ("kerfuzz_save_types_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    const std::string path = (dir / "prefs.db").string();
    for (const char* value : {"7", "x'00ff'"}) {
        SCOPED_TRACE(value);
        std::filesystem::remove_all(dir);
        // Opening the store has to create the folder, the database and the prefs table: the folder
        // was just deleted, and the INSERT below needs the table.
        Engine::PreferencesStore store(path);
        // A second connection to the same file, used to plant a value that isn't text behind the
        // store's back and later to look at the raw copy.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        const std::string sql = std::string("INSERT INTO prefs VALUES ('SaveDatas', 2, ") + value + ")";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        SaveManager saves;
        saves.SetPreferencesStore(store);
        {
            Engine::ScopedLogCapture log;
            saves.Initialize();
            EXPECT_EQ(log->Count(LogLevel::Error, "Save document SaveDatas is stored as another type, not text; kept "
                                                  "under SaveDatas.corrupt"),
                      1);
        }
        saves.GetSaveData<EconomySaveData>()->SetSoftMoney(3);
        // Replaces the planted value with a proper document, so the copy read below has to be a
        // row of its own.
        EXPECT_TRUE(saves.ForceSave());
        sqlite3_stmt* q = nullptr;
        // quote() shows the type along with the value: the integer gives 7, while the text would
        // give '7' in quotes. A blob comes back as X'00FF' in capitals, hence the comparison
        // without regard to case.
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT quote(value) FROM prefs WHERE key = 'SaveDatas.corrupt'", -1, &q, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
        EXPECT_STRCASEEQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), value);
        // The text from sqlite3_column_text is valid only until here, so it is compared first.
        // sqlite3_close would also refuse to close while a statement is open.
        sqlite3_finalize(q);
        sqlite3_close(db);
    }
    std::filesystem::remove_all(dir);
}

// A save the disk refuses (here: the file-size limit) changes nothing stored, says so once, and is
// tried again until it gets through.
TEST(SaveManagerStoreTest, ARefusedSaveIsRetriedLater) {
    const auto dir = std::filesystem::temp_directory_path() / ("kerfuzz_save_retry_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    // The engine clock is shared by the whole process and decides when a retry is due, so it is
    // reset here and again at the end.
    Engine::Time::Reset();
    Engine::PreferencesStore store((dir / "prefs.db").string());
    SaveManager saves;
    saves.SetPreferencesStore(store);
    saves.Initialize();
    saves.GetSaveData<EconomySaveData>()->SetSoftMoney(10);
    // Puts a balance of 10 on disk before the limit applies, giving the refused saves something
    // they must leave unchanged.
    ASSERT_TRUE(saves.ForceSave());

    KerfuzzTest::FileSizeLimit limit(64 * 1024);
    ASSERT_TRUE(limit.Active());
    saves.GetSaveData<EconomySaveData>()->SetSoftMoney(20);
    // 400 KB of text can't fit in a file limited to 64 KB, so the saves below are bound to fail.
    saves.GetSaveData<AnalyticSaveData>()->LastLevelName = std::string(400 * 1024, 'n');
    {
        Engine::ScopedLogCapture log;
        EXPECT_FALSE(saves.ForceSave());
        // The second failure in a row is just as much a failure but adds no line, so the warning
        // count stays at 1.
        EXPECT_FALSE(saves.ForceSave());
        EXPECT_EQ(log->Count(LogLevel::Warning, "Save failed; the documents stored before stay"), 1);
    }
    limit.Lift();
    EXPECT_TRUE(saves.SavePending());
    // The record is text inside the document, so its closing quote is stored as \" and the search
    // needs that backslash. The old balance of 10 is still there although the live record says 20.
    EXPECT_NE(store.GetString(SaveManager::SAVE_KEY).find("\"_softMoney\\\": 10"), std::string::npos);

    saves.Tick();  // too soon
    EXPECT_TRUE(saves.SavePending());
    // Moves the engine clock on by the retry interval without waiting, so the Tick below finds the
    // retry due.
    Engine::Time::BeginFrame(static_cast<float>(SaveManager::RETRY_SECONDS));
    saves.Tick();
    EXPECT_FALSE(saves.SavePending());
    store.Close();
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.db"));
    // A refused write must not be taken for a damaged database and leave a file set aside beside
    // it.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos);
    Engine::PreferencesStore reopened((dir / "prefs.db").string());
    SaveManager again;
    again.SetPreferencesStore(reopened);
    again.Initialize();
    // 20 is the balance set before the refused saves, so the retry wrote the state that had been
    // pending and not the older 10.
    EXPECT_EQ(again.GetSaveData<EconomySaveData>()->SoftMoney(), 20);
    Engine::Time::Reset();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Kerfuzz::Save
