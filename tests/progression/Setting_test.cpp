// The player's settings: defaults, the language at start-up, the music event and what is stored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "core/Configs.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/io/PreferencesStore.h"
#include "engine/localization/LocalizationManager.h"
#include "progression/SaveManager.h"
#include "progression/SettingManager.h"
#include "progression/SettingSaveDate.h"
#include "ui/LocalizationWrapper.h"

namespace Kerfuzz::Setting {
namespace {

using Engine::LocalizationManager;
using Localization::LocalizationWrapper;

// Drives SettingManager through a real container over an in-memory preferences store, comparing
// the live getters with what was saved. SetUp pins the locale and opens the store, Start builds a
// new container over that same store, and Stored reads the record back through a separate
// SaveManager. The locale variable, the store and the localization state are process-wide, so
// TearDown puts the locale back and resets the localization. References taken from one Start are
// dead after the next.
class SettingManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string because the setenv that follows may invalidate the pointer from
        // getenv. If the variable was unset the optional stays empty, and TearDown then unsets it
        // instead of leaving it blank.
        if (const char* v = std::getenv("LC_ALL")) savedLocale_ = v;
        setenv("LC_ALL", "C", 1);
        Engine::PreferencesStore::Open(":memory:");
        Configs::LocalizationSourceUrl.clear();
    }
    void TearDown() override {
        container_.reset();
        LocalizationManager::Reset();
        if (savedLocale_) setenv("LC_ALL", savedLocale_->c_str(), 1);
        else unsetenv("LC_ALL");
    }
    // A run of the game: the package starts afresh, the store stays.
    SettingManager& Start() {
        // The old container goes first, so two runs never overlap and its objects are gone before
        // the static localization state is cleared.
        container_.reset();
        LocalizationManager::Reset();
        // Has to follow Reset and precede Build, so the directory is in place before any bound
        // object is built.
        LocalizationManager::SetTablesDirectory(std::string(KERFUZZ_ASSETS_DIR) + "/localization");
        container_ = std::make_unique<Engine::Container>();
        container_->BindSingle<EventManager>();
        container_->BindSingle<Save::SaveManager>();
        container_->BindSingle<SettingManager>();
        container_->BindSingle<LocalizationWrapper>();
        container_->Build();
        return container_->Resolve<SettingManager>();
    }
    // The setting record as stored in the local document.
    Save::SettingSaveDate Stored() {
        // A separate manager has to load from the store, so values only held in memory by the
        // running game can't satisfy a check. The record is returned by value because fresh, which
        // hands out the pointer, ends with this function.
        Save::SaveManager fresh;
        fresh.Initialize();
        return *fresh.GetSaveData<Save::SettingSaveDate>();
    }
    bool HasLocalDocument() { return Engine::PreferencesStore::Instance().HasKey(Save::SaveManager::LOCAL_SAVE_KEY); }

    std::optional<std::string> savedLocale_;
    std::unique_ptr<Engine::Container> container_;
};

TEST_F(SettingManagerTest, AFirstStartStoresThePackagesLanguageAtOnce) {
    struct Case {
        const char* locale;
        const char* language;
    };
    for (const auto& c : {Case{"C", "en-US"}, Case{"es_MX.UTF-8", "es-ES"}}) {
        // Makes each case a first start. Otherwise the second case would find the en-US stored by
        // the first and never look at its own locale.
        Engine::PreferencesStore::Instance().DeleteAll();
        setenv("LC_ALL", c.locale, 1);
        SettingManager& settings = Start();
        EXPECT_TRUE(settings.IsSoundOn());
        EXPECT_TRUE(settings.IsMusicOn());
        EXPECT_EQ(settings.LanguageCode(), c.language);
        // No setter has been called, so a match shows that start-up itself saved the language.
        EXPECT_EQ(Stored().LanguageCode, c.language) << c.locale;
    }
}

TEST_F(SettingManagerTest, TheStoredLanguageIsRestoredUnlessItIsNotEnabled) {
    struct Case {
        const char* stored;
        const char* current;
    };
    // The setter stores xx-XX unchecked. The next start then falls back to en-US, which is what
    // locale C gives, and overwrites the record with it.
    for (const auto& c : {Case{"de-DE", "de-DE"}, Case{"xx-XX", "en-US"}, Case{"pt-BR", "pt-BR"}}) {
        SettingManager& first = Start();
        first.SetLanguageCode(c.stored);
        EXPECT_EQ(Stored().LanguageCode, c.stored);
        // Destroys the container behind first, which must not be used from here on.
        SettingManager& again = Start();
        EXPECT_EQ(LocalizationWrapper::CurLanguageCode(), c.current) << c.stored;
        EXPECT_EQ(again.LanguageCode(), c.current) << c.stored;
        EXPECT_EQ(Stored().LanguageCode, c.current) << c.stored;
    }
}

TEST_F(SettingManagerTest, SwitchesAreStoredAndOnlyMusicIsAnnouncedAfterTheSave) {
    SettingManager& settings = Start();
    auto& bus = container_->Resolve<EventManager>();
    std::vector<bool> music;
    bool storedFirst = false;
    // The handler reads the store while the event is being sent, so storedFirst turns true only if
    // the new value was already written.
    bus.Subscribe<Event::ChangeMusicEvent>(this, [&](Event::ChangeMusicEvent& e) {
        music.push_back(e.IsOn);
        storedFirst = HasLocalDocument() && Stored().IsMusic == e.IsOn;
    });
    struct Case {
        const char* what;
        std::function<void()> act;
        bool sound;
        bool musicOn;
        std::vector<bool> events;
    };
    // The rows build on each other: one manager runs through all of them, and events lists every
    // music announcement so far. That is why "sound on" still expects {false, true}.
    const std::vector<Case> cases = {
        {"sound off", [&] { settings.SetIsSoundOn(false); }, false, true, {}},
        {"music off", [&] { settings.SetIsMusicOn(false); }, false, false, {false}},
        {"music on", [&] { settings.SetIsMusicOn(!settings.IsMusicOn()); }, false, true, {false, true}},
        {"sound on", [&] { settings.SetIsSoundOn(true); }, true, true, {false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With the document deleted, one found by the handler must have been written by this step.
        Engine::PreferencesStore::Instance().DeleteKey(Save::SaveManager::LOCAL_SAVE_KEY);
        storedFirst = false;
        const size_t eventsBefore = music.size();
        c.act();
        EXPECT_EQ(settings.IsSoundOn(), c.sound);
        EXPECT_EQ(settings.IsMusicOn(), c.musicOn);
        EXPECT_EQ(music, c.events);
        EXPECT_EQ(Stored().IsSound, c.sound);
        EXPECT_EQ(Stored().IsMusic, c.musicOn);
        if (music.size() > eventsBefore) {
            EXPECT_TRUE(storedFirst);
        }
    }

    // An empty language code changes nothing.
    settings.SetLanguageCode("fr-FR");
    Engine::PreferencesStore::Instance().DeleteKey(Save::SaveManager::LOCAL_SAVE_KEY);
    settings.SetLanguageCode("");
    EXPECT_FALSE(HasLocalDocument());
    EXPECT_EQ(settings.LanguageCode(), "fr-FR");
    EXPECT_EQ(LocalizationWrapper::CurLanguageCode(), "fr-FR");
    // Sound is already on, so this call matters for its save: the document was deleted above, and
    // the next run must find fr-FR in it.
    settings.SetIsSoundOn(true);  // saved again

    // The next run keeps all of it.
    SettingManager& again = Start();
    EXPECT_TRUE(again.IsSoundOn());
    EXPECT_TRUE(again.IsMusicOn());
    EXPECT_EQ(LocalizationWrapper::CurLanguageCode(), "fr-FR");
}

// Without a record the getters fall back to false and an empty string, so the "on" defaults of a
// first start come from the record and not from the getters.
TEST(SettingManagerWithoutRecordTest, SwitchesReadOffAndWritesAreIgnored) {
    SettingManager settings;  // never initialised: no record
    EXPECT_FALSE(settings.IsSoundOn());
    EXPECT_FALSE(settings.IsMusicOn());
    EXPECT_EQ(settings.LanguageCode(), "");
    settings.SetIsSoundOn(true);
    EXPECT_FALSE(settings.IsSoundOn());
}

}  // namespace
}  // namespace Kerfuzz::Setting
