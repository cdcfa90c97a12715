// The localization facade: lookups, the languages, the time formats and the change event.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "core/Configs.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/localization/LocalizationManager.h"
#include "ui/LocalizationWrapper.h"

namespace Kerfuzz::Localization {
namespace {

using Engine::LocalizationManager;
using Engine::LogLevel;

// The language state is reached through static calls and LC_ALL belongs to the process, so both
// outlive a fixture object; they are set up before each test and put back after it.
class LocalizationWrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string before the setenv below, which may invalidate the pointer getenv
        // returned.
        if (const char* v = std::getenv("LC_ALL")) savedLocale_ = v;
        setenv("LC_ALL", "C", 1);
        LocalizationManager::Reset();
        LocalizationManager::SetTablesDirectory(std::string(KERFUZZ_ASSETS_DIR) + "/localization");
        Configs::LocalizationSourceUrl.clear();
        container_.BindSingle<EventManager>();
        container_.BindSingle<LocalizationWrapper>();
        container_.Build();
        // Subscribed after Build, so updates_ counts only the changes a test makes itself.
        container_.Resolve<EventManager>().Subscribe<Event::LocalizationUpdateEvent>(this, [this] { ++updates_; });
    }
    void TearDown() override {
        // The first test has already disposed the container in its body, so Dispose has to
        // tolerate a second call.
        container_.Dispose();
        LocalizationManager::Reset();
        // A variable that was unset before is removed again instead of being left empty.
        if (savedLocale_) setenv("LC_ALL", savedLocale_->c_str(), 1);
        else unsetenv("LC_ALL");
    }

    std::optional<std::string> savedLocale_;
    Engine::Container container_;
    int updates_ = 0;
};

TEST_F(LocalizationWrapperTest, SwitchingTheLanguageChangesTextsAndSendsTheUpdateEvent) {
    EXPECT_EQ(LocalizationWrapper::CurLanguageCode(), "en-US");
    EXPECT_EQ(LocalizationWrapper::GetLoc("On"), "On");
    struct Case {
        const char* code;
        const char* current;
        int updates;
        const char* on;
        const char* error;  // logged once when the code is refused
    };
    // The cases build on one another: `updates` is the running total and a refused code keeps the
    // language of the case before. After tr-TR brings it to 2, xx-XX leaves both the total and
    // "Açık" as they were.
    const Case cases[] = {
        {"ru-RU", "ru-RU", 1, "Вкл", nullptr},
        {"ru-RU", "ru-RU", 1, "Вкл", nullptr},  // the same language: nothing changed
        {"tr-TR", "tr-TR", 2, "Açık", nullptr},
        {"xx-XX", "tr-TR", 2, "Açık", "Language  is support!!!"},
        {"de", "tr-TR", 2, "Açık", "Language  is support!!!"},  // codes match exactly
    };
    for (const auto& c : cases) {
        // A new capture for each case, so the count of 1 or 0 covers that case's call alone.
        Engine::ScopedLogCapture log;
        LocalizationWrapper::SetCurLanguageCode(c.code);
        EXPECT_EQ(LocalizationWrapper::CurLanguageCode(), c.current) << c.code;
        EXPECT_EQ(updates_, c.updates) << c.code;
        EXPECT_EQ(LocalizationWrapper::GetLoc("On"), c.on) << c.code;
        EXPECT_EQ(log->Count(LogLevel::Error, "is support!!!"), c.error ? 1 : 0) << c.code;
        // The message carries the language's name. An unknown code has none, which leaves two
        // spaces after "Language"; the disabled French further down is named.
        if (c.error) {
            EXPECT_TRUE(log->Contains(LogLevel::Error, c.error)) << c.code;
        }
    }

    // A language the tables do have is refused in the same way once disabled.
    ASSERT_TRUE(LocalizationManager::SetLanguageEnabled("fr-FR", false));
    Engine::ScopedLogCapture log;
    LocalizationWrapper::SetCurLanguageCode("fr-FR");
    EXPECT_EQ(log->Count(LogLevel::Error, "Language French is support!!!"), 1);
    EXPECT_FALSE(LocalizationWrapper::IsLanguageCodeEnabled("fr-FR"));

    // Once disposed, the service no longer forwards changes.
    container_.Dispose();
    // The static calls work without the container: the language still changes to German, and only
    // the event stays away, so the total remains 2.
    LocalizationWrapper::SetCurLanguageCode("de-DE");
    EXPECT_EQ(LocalizationWrapper::GetLoc("On"), "An");
    EXPECT_EQ(updates_, 2);
}

TEST_F(LocalizationWrapperTest, LookupsLanguagesAndFormats) {
    // A missing key yields this placeholder rather than an error, so IsExistLoc is the way to tell
    // whether a term exists.
    EXPECT_EQ(LocalizationWrapper::GetLoc("No.Such.Key"), "---");
    EXPECT_FALSE(LocalizationWrapper::IsExistLoc("No.Such.Key"));
    EXPECT_TRUE(LocalizationWrapper::IsExistLoc("Window.Shop.MoneyBonus"));
    // Names and codes are the two halves of the column headers, "English [en-US]" giving "English"
    // and "en-US", in column order in both lists.
    EXPECT_EQ(LocalizationWrapper::GetLanguages(),
              (std::vector<std::string>{"English", "Russian", "German", "French", "Spanish", "Portuguese", "Turkish"}));
    EXPECT_EQ(LocalizationWrapper::GetLanguageCodes(),
              (std::vector<std::string>{"en-US", "ru-RU", "de-DE", "fr-FR", "es-ES", "pt-BR", "tr-TR"}));
    EXPECT_EQ(LocalizationWrapper::GetLanguageFromCode("pt-BR"), "Portuguese");
    // No partial match: "pt" doesn't find "pt-BR", and an unknown code gives an empty name.
    EXPECT_EQ(LocalizationWrapper::GetLanguageFromCode("pt"), "");
    EXPECT_TRUE(LocalizationWrapper::IsLanguageCodeEnabled("es-ES"));
    EXPECT_FALSE(LocalizationWrapper::IsLanguageCodeEnabled("ja-JP"));

    // The larger unit comes first, numbers aren't padded (9 gives "9s") and a zero part is still
    // shown.
    EXPECT_EQ(LocalizationWrapper::FormatTimeHM(5, 7), "5h 7m");
    EXPECT_EQ(LocalizationWrapper::FormatTimeDH(2, 3), "2d 3h");
    EXPECT_EQ(LocalizationWrapper::FormatTimeMS(0, 9), "0m 9s");
    EXPECT_EQ(LocalizationWrapper::FormatLoc("Window.Shop.MoneyBonus", 100, 20), "100 +20 bonus");
    LocalizationWrapper::SetCurLanguageCode("ru-RU");
    EXPECT_EQ(LocalizationWrapper::FormatTimeHM(5, 7), "5ч 7м");

    // A translation that isn't a valid format is shown as it stands.
    std::string error;
    // The import replaces the Russian text while Russian is current, so the next call meets it.
    // The second place lacks its closing brace, which makes formatting fail: the raw text comes
    // back and one error is logged.
    ASSERT_TRUE(LocalizationManager::Sources().front().ImportCsv("Key,Russian [ru-RU]\nFormatTimeHM,{0}ч {1\n", error));
    Engine::ScopedLogCapture log;
    EXPECT_EQ(LocalizationWrapper::FormatTimeHM(5, 7), "{0}ч {1");
    EXPECT_EQ(log->Count(LogLevel::Error, "the text of FormatTimeHM isn't a valid format"), 1);
}

}  // namespace
}  // namespace Kerfuzz::Localization
