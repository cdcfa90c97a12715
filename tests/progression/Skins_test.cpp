// The skins catalogue, opening skins, and the skins the player wears.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/io/AssetDatabase.h"
#include "engine/io/PreferencesStore.h"
#include "progression/PlayerManager.h"
#include "progression/PlayerSaveData.h"
#include "progression/SaveManager.h"
#include "progression/SkinsConfig.h"
#include "progression/SkinsManager.h"
#include "progression/SkinsSaveData.h"

namespace Kerfuzz::Skins {
namespace {

using Engine::LogLevel;

// Fills only the id and the rarity. The other fields keep their defaults, which is enough for
// lookup, comparison and duplicate checks.
SkinData Skin(const char* id, TypeRaritySkin rarity = TypeRaritySkin::Common) {
    SkinData skin;
    skin.IdSkin = id;
    skin.RaritySkin = rarity;
    return skin;
}

// Emotions have a type of their own, so Skin() can't build them. The rarity keeps the default of
// the type.
EmotionSkinData Emotion(const char* id) {
    EmotionSkinData skin;
    skin.IdSkin = id;
    return skin;
}

// Each call returns a new catalogue, so a test can change its lists without touching another's.
// Two traits matter to the tests: "Twin" is both a body colour and a face, and only Common has a
// rarity entry.
std::shared_ptr<SkinsConfig> SmallCatalogue() {
    auto config = std::make_shared<SkinsConfig>();
    config->BodyColorSkins = {Skin("DefaultBodyColor"), Skin("BodyRed", TypeRaritySkin::Rare), Skin("Twin")};
    config->FaceSkins = {Skin("DefaultFace"), Skin("FaceCat", TypeRaritySkin::Epic), Skin("Twin")};
    config->EmotionSkins = {Emotion("EmotionWave"), Emotion("EmotionDance")};
    config->TypeRaritySkinInfos = {{TypeRaritySkin::Common, "Rarity.Common", {0.5f, 0.5f, 0.5f, 1}}};
    return config;
}

TEST(SkinsConfigTest, LookupsSearchBodyColoursThenFacesThenEmotions) {
    const auto config = SmallCatalogue();
    struct Case {
        const char* id;
        SkinType type;
    };
    // "Twin" answers BaseColor because the body list is searched before the faces. "bodyred"
    // answers None, so ids are compared with their case.
    for (const auto& c : {Case{"BodyRed", SkinType::BaseColor}, Case{"FaceCat", SkinType::Face},
                          Case{"EmotionDance", SkinType::Emotion}, Case{"Twin", SkinType::BaseColor},
                          Case{"bodyred", SkinType::None}, Case{"", SkinType::None}}) {
        EXPECT_EQ(config->GetSkinType(c.id), c.type) << c.id;
        EXPECT_EQ(config->IsExist(c.id), c.type != SkinType::None) << c.id;
    }
    // The addresses are compared, not the contents: GetSkin points into the lists of the
    // catalogue. Index 2 is the "Twin" of the body list, so this lookup keeps the same search
    // order as GetSkinType.
    EXPECT_EQ(config->GetSkin("Twin"), &config->BodyColorSkins[2]);
    EXPECT_EQ(config->GetSkin("EmotionWave"), &config->EmotionSkins[0]);
    EXPECT_EQ(config->GetSkin("Nope"), nullptr);

    // The small catalogue has no entry for Epic. The lookup then still answers a usable value: the
    // rarity asked for, an empty name and white.
    const TypeRaritySkinInfo epic = config->GetTypeRaritySkinInfo(TypeRaritySkin::Epic);
    EXPECT_EQ(epic.TypeRaritySkin, TypeRaritySkin::Epic);
    EXPECT_EQ(epic.Name, "");
    EXPECT_EQ(epic.Color, glm::vec4(1.0f));
    EXPECT_EQ(config->GetTypeRaritySkinInfo(TypeRaritySkin::Common).Name, "Rarity.Common");

    // Lower rarity sorts first; anything that is no skin answers -1.
    EXPECT_EQ(config->BodyColorSkins[0].CompareTo(&config->BodyColorSkins[1]), -1);
    EXPECT_EQ(config->BodyColorSkins[1].CompareTo(&config->BodyColorSkins[0]), 1);
    // Two different skins of equal rarity compare as 0, even from different lists, so the order
    // doesn't tell equal rarities apart.
    EXPECT_EQ(config->BodyColorSkins[0].CompareTo(&config->FaceSkins[0]), 0);
    EXPECT_EQ(config->FaceSkins[1].CompareTo(nullptr), -1);

    Engine::ScopedLogCapture log;
    // An id held by two lists makes the whole catalogue invalid and is reported once, though it
    // occurs twice.
    EXPECT_FALSE(config->Validate());
    EXPECT_EQ(log->Count(LogLevel::Error, "Skin Twin is always exist!!!"), 1);
    // Takes away the "Twin" of the faces and leaves the one of the body colours. The same object
    // then passes, so Validate looks at the lists afresh on each call.
    config->FaceSkins.pop_back();
    EXPECT_TRUE(config->Validate());
}

TEST(SkinsConfigTest, TheShippedCatalogueIsCompleteAndConsistent) {
    Engine::AssetDatabase::SetRoot(KERFUZZ_ASSETS_DIR);
    // The capture must begin before the load, so that errors logged while the JSON is read are
    // counted.
    Engine::ScopedLogCapture log;
    const auto config = Engine::AssetDatabase::LoadConfig<SkinsConfig>("configs/SkinsConfig.json");
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 0);
    // Lower bounds, not exact sizes: adding skins to the shipped file keeps the test passing,
    // while shrinking a list below its bound fails it.
    EXPECT_GE(config->BodyColorSkins.size(), 16u);
    EXPECT_GE(config->FaceSkins.size(), 16u);
    EXPECT_GE(config->EmotionSkins.size(), 8u);
    EXPECT_EQ(config->GetSkinType("DefaultBodyColor"), SkinType::BaseColor);
    EXPECT_EQ(config->GetSkinType("DefaultFace"), SkinType::Face);
    EXPECT_TRUE(config->Validate());

    // One set serves all three calls of checkKind, so an id repeated within a list or between two
    // lists fails to insert.
    std::set<std::string> ids;
    auto checkKind = [&](const auto& skins, const char* kind) {
        // Begins empty for each list. As the sets are compared for equality below, every list by
        // itself needs at least one skin of each of the four rarities.
        std::set<TypeRaritySkin> rarities;
        for (const auto& skin : skins) {
            EXPECT_TRUE(ids.insert(skin.IdSkin).second) << skin.IdSkin << " is in two lists";
            EXPECT_FALSE(skin.PreviewImage.empty()) << skin.IdSkin;
            rarities.insert(skin.RaritySkin);
        }
        EXPECT_EQ(rarities, (std::set<TypeRaritySkin>{TypeRaritySkin::Common, TypeRaritySkin::Rare, TypeRaritySkin::Epic,
                                                      TypeRaritySkin::Legendary}))
            << kind;
    };
    checkKind(config->BodyColorSkins, "body colours");
    checkKind(config->FaceSkins, "faces");
    checkKind(config->EmotionSkins, "emotions");

    for (const auto* list : {&config->BodyColorSkins, &config->FaceSkins}) {
        // A new set for each list: two faces can't have the same rectangle, but a face and a body
        // colour can.
        std::set<std::vector<float>> rects;
        for (const auto& skin : *list) {
            const glm::vec4 r = skin.CharacterSkin.skinRect;
            // The rectangle is x, y, width, height in fractions of the atlas. One with x 0.75 and
            // width 0.25 ends at exactly 1 and passes; a width of 0 fails.
            EXPECT_TRUE(r.z > 0 && r.w > 0 && r.x >= 0 && r.y >= 0 && r.x + r.z <= 1 && r.y + r.w <= 1) << skin.IdSkin;
            // Only four equal numbers count as shared; rectangles that partly overlap are not
            // noticed here.
            EXPECT_TRUE(rects.insert({r.x, r.y, r.z, r.w}).second) << skin.IdSkin << " shares its atlas rectangle";
        }
    }
    for (const auto& emotion : config->EmotionSkins)
        EXPECT_FALSE(emotion.EmotionBodyAnim.empty() || emotion.EmotionFaceAnim.empty()) << emotion.IdSkin;
    // A missing rarity entry would come back with an empty name, so a name that isn't empty shows
    // that the entry exists.
    for (int r = 1; r <= 4; ++r)
        EXPECT_FALSE(config->GetTypeRaritySkinInfo(static_cast<TypeRaritySkin>(r)).Name.empty()) << "rarity " << r;
}

// The skins and player services over a small catalogue and an in-memory store.
class SkinsServicesTest : public ::testing::Test {
protected:
    // Opened once per test and not in Start(), so a second Start() finds what the first one saved.
    void SetUp() override { Engine::PreferencesStore::Open(":memory:"); }

    // Builds the services anew over the same store. Calling it a second time in a test therefore
    // acts as a restart of the game.
    void Start(std::shared_ptr<SkinsConfig> config = SmallCatalogue()) {
        container_ = std::make_unique<Engine::Container>();
        container_->BindInstance<SkinsConfig>(config);
        container_->BindSingle<EventManager>();
        container_->BindSingle<Save::SaveManager>();
        container_->BindSingle<SkinsManager>();
        container_->BindSingle<Player::PlayerManager>();
        container_->Build();
        // These three pointers refer to objects of the container and are taken again on each
        // Start(), because replacing the container ends the earlier services.
        skins_ = &container_->Resolve<SkinsManager>();
        player_ = &container_->Resolve<Player::PlayerManager>();
        bus_ = &container_->Resolve<EventManager>();
        bus_->Subscribe<OnNewSkinOpened>(this, [this](OnNewSkinOpened& e) {
            opened_.push_back(e.IdSkin);
            // Looks into the store while the event is being delivered. The id is found only if the
            // save came before the announcement. Each event overwrites the flag.
            savedFirst_ = Stored().find(e.IdSkin) != std::string::npos;
        });
    }
    // The whole save as text. The tests search it for ids, or check that it is empty after
    // ForgetStored().
    std::string Stored() { return Engine::PreferencesStore::Instance().GetString(Save::SaveManager::SAVE_KEY); }
    // Removes the stored text only; the running services keep their state in memory. Anything
    // found in the store afterwards must come from a new save.
    void ForgetStored() { Engine::PreferencesStore::Instance().DeleteKey(Save::SaveManager::SAVE_KEY); }

    std::unique_ptr<Engine::Container> container_;
    SkinsManager* skins_ = nullptr;
    Player::PlayerManager* player_ = nullptr;
    EventManager* bus_ = nullptr;
    std::vector<std::string> opened_;
    bool savedFirst_ = false;
};

TEST_F(SkinsServicesTest, AFirstStartWearsAndOpensTheDefaults) {
    Start();
    EXPECT_EQ(skins_->GetAllOpenSkinId(), (std::vector<std::string>{"DefaultBodyColor", "DefaultFace"}));
    ASSERT_NE(player_->PlayerSkins(), nullptr);
    EXPECT_EQ(player_->PlayerSkins()->BodyColorSkin, "DefaultBodyColor");
    EXPECT_EQ(player_->PlayerSkins()->FaceSkin, "DefaultFace");
    // Body and face have defaults but the emotion has none, so an empty id here means that no
    // emotion is chosen.
    EXPECT_EQ(player_->PlayerSkins()->EmotionSkin, "");
    EXPECT_NE(Stored().find("DefaultFace"), std::string::npos);

    // A stored profile stays as it is, and the defaults are not opened again.
    skins_->TryOpenSkin("BodyRed");
    // BodyRed had to be opened first, since the player can wear only open skins.
    player_->SetSkin("BodyRed");
    opened_.clear();
    Start();
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(player_->PlayerSkins()->BodyColorSkin, "BodyRed");
    // The order of opening survives the restart: BodyRed comes after the two defaults.
    EXPECT_EQ(skins_->GetAllOpenSkinId(), (std::vector<std::string>{"DefaultBodyColor", "DefaultFace", "BodyRed"}));
}

TEST_F(SkinsServicesTest, OpeningASkinSavesThenAnnouncesItOnce) {
    Start();
    opened_.clear();
    struct Case {
        const char* id;
        bool opens;
        LogLevel level;
        const char* message;
    };
    // The rows build on each other: the second is refused only because the first opened FaceCat. A
    // null message means that the log is not checked.
    const Case cases[] = {
        {"FaceCat", true, LogLevel::Info, nullptr},
        {"FaceCat", false, LogLevel::Warning, "Skin is already open!!!"},
        {"NoSuchSkin", false, LogLevel::Error, "Skin isn't exist!!!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ForgetStored();
        opened_.clear();
        Engine::ScopedLogCapture log;
        EXPECT_EQ(skins_->TryOpenSkin(c.id), c.opens);
        EXPECT_EQ(opened_.size(), c.opens ? 1u : 0u);
        EXPECT_EQ(!Stored().empty(), c.opens) << "saved only when opened";
        if (c.opens) {
            // Checked only when a skin opened, as a refused try sends no event and would leave the
            // value of an earlier one.
            EXPECT_TRUE(savedFirst_);
        }
        if (c.message) {
            EXPECT_EQ(log->Count(c.level, c.message), 1);
        }
    }
    EXPECT_TRUE(skins_->IsSkinOpen("FaceCat"));
    EXPECT_EQ(std::count(skins_->GetAllOpenSkinId().begin(), skins_->GetAllOpenSkinId().end(), "FaceCat"), 1);
}

TEST_F(SkinsServicesTest, WearingChecksOwnershipAndKind) {
    Start();
    // EmotionWave stays closed on purpose of the "not opened" row below, which needs a skin that
    // exists but isn't open.
    for (const char* id : {"BodyRed", "FaceCat", "EmotionDance"}) skins_->TryOpenSkin(id);
    struct Case {
        const char* what;
        std::function<void()> act;
        LogLevel level;
        std::string message;  // empty: no message, the skin is worn and saved
        const char* body;
        const char* face;
        const char* emotion;
    };
    auto* p = player_;
    // The rows run in order on one player, so each expected outfit includes the changes before it.
    // After "a face" every row expects FaceCat, and a refused row repeats the outfit of the row
    // above.
    const std::vector<Case> cases = {
        {"a face", [p] { p->SetSkin("FaceCat"); }, LogLevel::Info, "", "DefaultBodyColor", "FaceCat", ""},
        {"the worn face again", [p] { p->SetSkin("FaceCat"); }, LogLevel::Warning, "Face skin FaceCat now equiped",
         "DefaultBodyColor", "FaceCat", ""},
        {"a body colour", [p] { p->SetSkin("BodyRed"); }, LogLevel::Info, "", "BodyRed", "FaceCat", ""},
        {"the worn body colour again", [p] { p->SetSkin("BodyRed"); }, LogLevel::Warning,
         "Body color skin BodyRed now equiped", "BodyRed", "FaceCat", ""},
        {"an emotion", [p] { p->SetSkin("EmotionDance"); }, LogLevel::Info, "", "BodyRed", "FaceCat", "EmotionDance"},
        {"the worn emotion again", [p] { p->SetSkin("EmotionDance"); }, LogLevel::Warning,
         "Emotion skin EmotionDance now equiped", "BodyRed", "FaceCat", "EmotionDance"},
        {"no kind", [p] { p->SetSkin("Nothing"); }, LogLevel::Error, "Unknow type skin!!! id = Nothing", "BodyRed",
         "FaceCat", "EmotionDance"},
        {"not opened", [p] { p->SetSkin("EmotionWave"); }, LogLevel::Error, "Skin EmotionWave isn't open!!!", "BodyRed",
         "FaceCat", "EmotionDance"},
        {"a face as body", [p] { p->SetColorBodySkin("FaceCat"); }, LogLevel::Error, "Skin FaceCat isn't color body!!!",
         "BodyRed", "FaceCat", "EmotionDance"},
        {"a body as face", [p] { p->SetFaceSkin("BodyRed"); }, LogLevel::Error, "Skin BodyRed isn't face!!!", "BodyRed",
         "FaceCat", "EmotionDance"},
        {"a face as emotion", [p] { p->SetEmotionSkin("DefaultFace"); }, LogLevel::Error,
         "Skin DefaultFace isn't emotion!!!", "BodyRed", "FaceCat", "EmotionDance"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the save of the previous row, so that a refusal can be told by the store staying
        // empty.
        ForgetStored();
        Engine::ScopedLogCapture log;
        c.act();
        const Save::PlayerSkin& worn = *player_->PlayerSkins();
        EXPECT_EQ(worn.BodyColorSkin, c.body);
        EXPECT_EQ(worn.FaceSkin, c.face);
        EXPECT_EQ(worn.EmotionSkin, c.emotion);
        EXPECT_EQ(!Stored().empty(), c.message.empty()) << "saved only when worn";
        if (!c.message.empty()) {
            EXPECT_EQ(log->Count(c.level, c.message), 1);
        } else {
            // A skin that is put on may log information, but no warning or error.
            EXPECT_EQ(log->CountLevel(LogLevel::Warning) + log->CountLevel(LogLevel::Error), 0);
        }
    }
    // The three kinds have separate slots, so one skin of each is active at the same time.
    for (const char* id : {"BodyRed", "FaceCat", "EmotionDance"}) EXPECT_TRUE(player_->IsSkinActive(id)) << id;
    // DefaultFace is still open but no longer worn: active means worn, not owned.
    EXPECT_FALSE(player_->IsSkinActive("DefaultFace"));
    EXPECT_FALSE(player_->IsSkinActive(""));
}

TEST_F(SkinsServicesTest, PlacesOfASessionStartEmptyAndGrowInOrder) {
    Start();
    EXPECT_TRUE(player_->OccupiedPlaces().empty());
    player_->SetPlace(3);
    player_->SetPlace(0);
    // Places keep the order in which they were taken and are not sorted, so 3 stays before 0.
    EXPECT_EQ(player_->OccupiedPlaces(), (std::vector<int>{3, 0}));
    player_->ResetForSession();
    EXPECT_TRUE(player_->OccupiedPlaces().empty());
    EXPECT_EQ(Stored().find("Places"), std::string::npos);  // memory only
}

}  // namespace
}  // namespace Kerfuzz::Skins
