// Money balances and the money icons.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/io/AssetDatabase.h"
#include "engine/io/PreferencesStore.h"
#include "progression/EconomyManager.h"
#include "progression/SaveManager.h"
#include "progression/SpriteSetting.h"

namespace Kerfuzz::Economy {
namespace {

using Engine::LogLevel;

// Each test starts with an empty in-memory store and a container of its own, so balances and saved
// text do not carry over.
class EconomyTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::PreferencesStore::Open(":memory:");
        container_.BindSingle<EventManager>();
        container_.BindSingle<Save::SaveManager>();
        container_.BindSingle<EconomyManager>();
        container_.Build();
        economy_ = &container_.Resolve<EconomyManager>();
    }
    // Returns the raw saved text, so a test can check what was written without going through the
    // code that reads it back.
    std::string Stored() { return Engine::PreferencesStore::Instance().GetString(Save::SaveManager::SAVE_KEY); }

    Engine::Container container_;
    EconomyManager* economy_ = nullptr;
};

// Each change is followed through its event and its save, for soft and then hard money. A refused
// charge keeps the balance but still goes through both steps.
TEST_F(EconomyTest, BalancesNeverGoNegativeAndEveryChangeIsAnnouncedThenSaved) {
    struct Case {
        int32_t start;
        int32_t add;
        int32_t expected;
    };
    const Case cases[] = {
        {30, -50, 30},              // a charge above the balance is refused
        {30, -30, 0},               // down to zero is fine
        {0, 0, 0},                  // still announced and saved
        {10, 15, 25},
        {INT_MAX, 1, INT_MAX},      // the 32-bit sum wraps negative and is refused
    };
    auto& bus = container_.Resolve<EventManager>();
    auto& store = Engine::PreferencesStore::Instance();
    for (const bool soft : {true, false}) {
        auto* record = economy_->EconomySaveData();
        ASSERT_NE(record, nullptr);
        for (const auto& c : cases) {
            SCOPED_TRACE((soft ? "soft " : "hard ") + std::to_string(c.start) + " + " + std::to_string(c.add));
            // The starting balance is put straight into the record, which keeps the Add call under
            // test out of the preparation.
            soft ? record->SetSoftMoney(c.start) : record->SetHardMoney(c.start);
            // With the key removed, its presence inside the handler can only mean that this change
            // was saved before the event.
            store.DeleteKey(Save::SaveManager::SAVE_KEY);
            int events = 0;
            // Starts as true so that a missing event fails the order check too.
            bool savedBeforeEvent = true;
            // The handler refers to locals of this loop pass, so it has to be unsubscribed before
            // the pass ends.
            auto onUpdate = [&] {
                ++events;
                savedBeforeEvent = store.HasKey(Save::SaveManager::SAVE_KEY);
                EXPECT_EQ(soft ? economy_->SoftMoney() : economy_->HardMoney(), c.expected);
            };
            if (soft) bus.Subscribe<Event::SoftMoneyUpdateEvent>(this, onUpdate);
            else bus.Subscribe<Event::HardMoneyUpdateEvent>(this, onUpdate);

            soft ? economy_->AddSoftMoney(c.add) : economy_->AddHardMoney(c.add);

            soft ? bus.Unsubscribe<Event::SoftMoneyUpdateEvent>(this) : bus.Unsubscribe<Event::HardMoneyUpdateEvent>(this);
            EXPECT_EQ(events, 1);
            EXPECT_FALSE(savedBeforeEvent) << "receivers run before the save";
            // The record is stored as JSON text inside a JSON string, so its quotes carry a
            // backslash in the saved text and the search has to include them.
            const std::string field = soft ? "\\\"_softMoney\\\": " : "\\\"_hardMoney\\\": ";
            EXPECT_NE(Stored().find(field + std::to_string(c.expected)), std::string::npos) << Stored();
        }
    }
}

TEST(SpriteSettingTest, IconsByIdFallBackToTheFirstIconOfTheList) {
    SpriteSetting sprites;
    // Only soft icons are filled in. The hard list stays empty, which leaves its fallback no first
    // icon to give.
    sprites.SoftMonies = {{"MainSoft", "icons/soft"}, {"SoftPile", "icons/soft_pile"}};
    struct Case {
        bool soft;
        const char* id;
        const char* icon;
        bool error;
    };
    const Case cases[] = {
        {true, "SoftPile", "icons/soft_pile", false},
        {true, "softpile", "icons/soft", true},  // ids compare exactly
        {true, "Nope", "icons/soft", true},
        {false, "MainHard", "", true},  // no hard-money icons: no picture
    };
    for (const auto& c : cases) {
        Engine::ScopedLogCapture log;
        EXPECT_EQ(c.soft ? sprites.GetSoftSprite(c.id) : sprites.GetHardSprite(c.id), c.icon) << c.id;
        // The fallback icon alone would hide a wrong id, so the exact message must be logged once
        // for a miss and not at all for a match.
        EXPECT_EQ(log->Count(LogLevel::Error, std::string("Sprite for id ") + c.id + " isn't find!!!"), c.error ? 1 : 0);
    }
}

TEST(SpriteSettingTest, TheShippedIconsCoverTheMainIdsAndThePictures) {
    Engine::AssetDatabase::SetRoot(KERFUZZ_ASSETS_DIR);
    // The capture covers the load as well as the lookups after it.
    Engine::ScopedLogCapture log;
    const auto sprites = Engine::AssetDatabase::LoadConfig<SpriteSetting>("configs/SpriteSetting.json");
    EXPECT_FALSE(sprites->GetSoftSprite("MainSoft").empty());
    EXPECT_FALSE(sprites->GetHardSprite("MainHard").empty());
    EXPECT_FALSE(sprites->ResurrectionCoinSprite.empty());
    EXPECT_FALSE(sprites->AdSprite.empty());
    // A wrong main id would still return the first icon of its list and pass the checks for a
    // non-empty path; the absence of errors is what shows that the ids themselves were found.
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 0);
}

}  // namespace
}  // namespace Kerfuzz::Economy
