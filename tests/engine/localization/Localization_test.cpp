// The localization package: CSV tables, merging sources, languages and the current language,
// right-to-left fixing, and the online refresh.
#include <gtest/gtest.h>

#include <chrono>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Time.h"
#include "engine/localization/CsvReader.h"
#include "engine/localization/LanguageSource.h"
#include "engine/localization/LocalizationManager.h"
#include "engine/routines/Routines.h"

namespace Engine {
namespace {

using Rows = std::vector<CsvReader::Row>;

// Checks the text handling from the inside out: literal tables go through CsvReader, then through
// one LanguageSource, and after that the static LocalizationManager runs over fixture tables and a
// local HTTP server. The manager, Loop, Time, Routines and the LC_ALL variable are process-wide,
// so the fixtures reset or restore them around a test. The locale has to be set after a reset and
// before initialisation, because that is when the first language is chosen. An online refresh
// moves forward only while frames run, so those tests pump Loop until IsUpdating() turns false.
TEST(CsvReaderTest, ReadsSpreadsheetExports) {
    struct Case {
        const char* what;
        std::string text;
        Rows rows;
    };
    // Two pairs differ subtly. CRLF ends a row outside quotes but stays in the cell as written
    // inside them, and a blank line yields no row while a quoted empty cell yields a row with one
    // empty string. The byte-order mark must go, or the first cell would not equal "Key". Its
    // escape ends before the K only because K is no hex digit; a cell starting with A to F would
    // be swallowed into it.
    const std::vector<Case> cases = {
        {"plain", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
        {"CRLF, no final break", "a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"byte-order mark", "\xEF\xBB\xBFKey,x\n", {{"Key", "x"}}},
        {"quoted separator and quote", "\"a,b\",\"say \"\"hi\"\"\"\n", {{"a,b", "say \"hi\""}}},
        {"line break inside quotes", "k,\"one\r\ntwo\"\nz,y\n", {{"k", "one\r\ntwo"}, {"z", "y"}}},
        {"empty cells", "a,,\n,b\n", {{"a", "", ""}, {"", "b"}}},
        {"blank lines", "\n\na\n\r\n\nb\n", {{"a"}, {"b"}}},
        {"empty quoted cell is a row", "\"\"\n", {{""}}},
    };
    for (const auto& c : cases) {
        Rows rows;
        std::string error;
        EXPECT_TRUE(CsvReader::Parse(c.text, rows, error)) << c.what << ": " << error;
        EXPECT_EQ(rows, c.rows) << c.what;
    }
    Rows rows;
    std::string error;
    EXPECT_FALSE(CsvReader::Parse("a,b\nc,\"open\nd\n", rows, error));
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(error, "a quote opened on line 2 is never closed");
}

TEST(LanguageSourceTest, ImportsMergeLanguagesAndTexts) {
    LanguageSource source("Test");
    std::string error;
    bool changed = false;
    // "Notes" carries no bracketed code and so makes no language, which leaves English at index 0
    // and Russian at index 1. Later lookups use these indices.
    ASSERT_TRUE(source.ImportCsv("Notes,Key,English [en-US],Russian [ru-RU]\nx,Hi,Hi,Привет\n,Bye,Bye,\n", error, &changed));
    EXPECT_TRUE(changed);
    ASSERT_EQ(source.Languages().size(), 2u);
    EXPECT_EQ(source.Languages()[1].Name, "Russian");
    EXPECT_EQ(source.Languages()[1].Code, "ru-RU");
    std::string text;
    EXPECT_TRUE(source.TryGetTranslation("Hi", 1, text));
    EXPECT_EQ(text, "Привет");
    EXPECT_FALSE(source.TryGetTranslation("Bye", 1, text));  // an empty cell is no translation
    EXPECT_FALSE(source.TryGetTranslation("Nope", 0, text));

    // A second table: a new language, a new term, an empty cell that keeps the old text.
    ASSERT_TRUE(source.ImportCsv("Key,German [de-DE],English [en-US],Russian [ru-RU]\nHi,Hallo,,Здравствуй\nNew,Neu,New,\n",
                                 error, &changed));
    EXPECT_TRUE(changed);
    // Columns are matched by their header, not by position: German stands first in the second
    // table but is appended as index 2, so earlier indices keep their meaning. The code lookup
    // ignores case.
    EXPECT_EQ(source.FindLanguageByCode("DE-de"), 2);
    EXPECT_TRUE(source.TryGetTranslation("Hi", 0, text));
    EXPECT_EQ(text, "Hi");
    EXPECT_TRUE(source.TryGetTranslation("Hi", 1, text));
    EXPECT_EQ(text, "Здравствуй");
    // Keys keep the order in which they first appeared; importing "Hi" again neither moves nor
    // doubles it.
    EXPECT_EQ(source.TermKeys(), (std::vector<std::string>{"Hi", "Bye", "New"}));
    // The flag still holds true from the import before, so this also shows that an import without
    // effect writes false instead of leaving the flag alone.
    ASSERT_TRUE(source.ImportCsv("Key,German [de-DE]\nNew,Neu\n", error, &changed));
    EXPECT_FALSE(changed);

    struct Bad {
        const char* text;
        const char* error;
    };
    // Each table fails for a different reason. The third has a key column, but plain "English"
    // lacks the bracketed code that marks a language column.
    for (const auto& bad : {Bad{"", "the table is empty"}, Bad{"Term,English [en-US]\nHi,Hi\n", "the header has no \"Key\" column"},
                            Bad{"Key,English\nHi,Hi\n", "the header names no language (columns like \"English [en-US]\")"},
                            Bad{"Key,English [en-US]\n\"Hi,Hi\n", "a quote opened on line 2 is never closed"}}) {
        EXPECT_FALSE(source.ImportCsv(bad.text, error)) << bad.text;
        EXPECT_EQ(error, bad.error);
    }
    EXPECT_EQ(source.Languages().size(), 3u);  // refused tables change nothing
}

class LocalizationManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied because the setenv calls that follow may invalidate the pointer from
        // getenv. The optional keeps an unset variable apart from one set to an empty string.
        if (const char* v = std::getenv("LC_ALL")) savedLocale_ = v;
        Restart();
        SetLocale("C.UTF-8");
    }
    // The package as at a new start of the game, over the fixture tables.
    static void Restart() {
        LocalizationManager::Reset();
        LocalizationManager::SetTablesDirectory(std::string(KERFUZZ_FIXTURES_DIR) + "/localization/tables");
    }
    void TearDown() override {
        LocalizationManager::Reset();
        Routines::Clear();
        Loop::Reset();
        Time::Reset();
        // An earlier value, even an empty one, is put back; a variable that was unset is removed
        // again, so later tests in this process see the original environment.
        if (savedLocale_) setenv("LC_ALL", savedLocale_->c_str(), 1);
        else unsetenv("LC_ALL");
    }
    static void SetLocale(const char* locale) { setenv("LC_ALL", locale, 1); }

    std::optional<std::string> savedLocale_;
};

TEST_F(LocalizationManagerTest, TheFirstLanguageIsTheSystemLocalesWhenAvailableElseEnglish) {
    struct Case {
        const char* locale;
        const char* code;
    };
    // A locale is reduced in steps: the encoding and modifier don't count, then the region may
    // differ. "pt_PT.UTF-8@euro" has no pt-PT table and settles on pt-BR, just as "de_AT" settles
    // on de-DE. Japanese has no table at all, so English is taken.
    for (const auto& c : {Case{"ru_RU.UTF-8", "ru-RU"}, Case{"pt_PT.UTF-8@euro", "pt-BR"}, Case{"de_AT", "de-DE"},
                          Case{"ja_JP.UTF-8", "en-US"}, Case{"C", "en-US"}, Case{"", "en-US"}}) {
        // The language is picked at initialisation, so the manager starts over for each locale;
        // otherwise the Russian of the first case could remain current.
        Restart();
        SetLocale(c.locale);
        LocalizationManager::InitializeIfNeeded();
        EXPECT_EQ(LocalizationManager::CurrentLanguageCode(), c.code) << c.locale;
    }
}

TEST_F(LocalizationManagerTest, LanguagesComeFromEveryTableOfTheFolder) {
    EXPECT_EQ(LocalizationManager::GetAllLanguages(),
              (std::vector<std::string>{"English", "Russian", "Portuguese", "Arabic", "German"}));
    EXPECT_EQ(LocalizationManager::GetAllLanguagesCode(), (std::vector<std::string>{"en-US", "ru-RU", "pt-BR", "ar-SA", "de-DE"}));
    // Passing false cuts the region from the codes, "pt-BR" becoming "pt". The same switch on the
    // lookup below lets a bare "pt" match, which otherwise gives an empty name.
    EXPECT_EQ(LocalizationManager::GetAllLanguagesCode(false), (std::vector<std::string>{"en", "ru", "pt", "ar", "de"}));
    EXPECT_EQ(LocalizationManager::GetLanguageFromCode("pt-BR"), "Portuguese");
    EXPECT_EQ(LocalizationManager::GetLanguageFromCode("pt"), "");
    EXPECT_EQ(LocalizationManager::GetLanguageFromCode("pt", false), "Portuguese");

    EXPECT_EQ(LocalizationManager::GetTranslation("Lines"), "one, and\r\ntwo");
    EXPECT_EQ(LocalizationManager::GetTranslation("Extra"), "Extra");
    // An unknown key gives an empty string, not the key itself.
    EXPECT_EQ(LocalizationManager::GetTranslation("Missing"), "");

    // A disabled language stays loaded: passing false to GetAllLanguages still counts it, making
    // five instead of four. It can't be selected, though, and the refused switch leaves English
    // current.
    ASSERT_TRUE(LocalizationManager::SetLanguageEnabled("de-DE", false));
    EXPECT_FALSE(LocalizationManager::IsLanguageEnabled("German"));
    EXPECT_EQ(LocalizationManager::GetAllLanguages().size(), 4u);
    EXPECT_EQ(LocalizationManager::GetAllLanguages(false).size(), 5u);
    EXPECT_FALSE(LocalizationManager::SetCurrentLanguageCode("de-DE"));
    EXPECT_EQ(LocalizationManager::CurrentLanguageCode(), "en-US");
}

TEST_F(LocalizationManagerTest, SwitchingTheLanguageChangesTextsAndNotifiesOnlyOnAChange) {
    int notified = 0;
    // The listener holds a reference to a local variable, so it must not be called once this test
    // body has ended.
    const int id = LocalizationManager::AddLocalizeListener([&] { ++notified; });
    struct Case {
        const char* code;
        bool accepted;
        const char* current;
        int notifications;
        const char* hello;
    };
    // The rows form one sequence, each starting from the language the previous row left. The
    // refused "xx-XX" therefore still reads Russian, and the count rises only for real switches: 1
    // for Russian, 2 for German, 3 for Arabic. "de" is accepted without its region, and a text
    // German lacks comes back empty, with no fallback to English.
    const Case cases[] = {
        {"ru-RU", true, "ru-RU", 1, "Привет"},
        {"ru-RU", true, "ru-RU", 1, "Привет"},  // already current: no notification
        {"xx-XX", false, "ru-RU", 1, "Привет"},
        {"de", true, "de-DE", 2, ""},  // German has no "Hello"
        {"ar-SA", true, "ar-SA", 3, "ابحرم"},  // shown reversed for the left-to-right renderer
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocalizationManager::SetCurrentLanguageCode(c.code), c.accepted) << c.code;
        EXPECT_EQ(LocalizationManager::CurrentLanguageCode(), c.current) << c.code;
        EXPECT_EQ(notified, c.notifications) << c.code;
        EXPECT_EQ(LocalizationManager::GetTranslation("Hello"), c.hello) << c.code;
    }
    EXPECT_EQ(LocalizationManager::GetTranslation("Hello", false), "مرحبا");
    LocalizationManager::RemoveLocalizeListener(id);
    // Going from Arabic to English is a real change, so a count that stays at 3 proves the
    // listener is gone.
    LocalizationManager::SetCurrentLanguageCode("en-US");
    EXPECT_EQ(notified, 3);
}

// The online refresh against a loopback spreadsheet export.
class OnlineRefreshTest : public LocalizationManagerTest {
protected:
    void SetUp() override {
        LocalizationManagerTest::SetUp();
        server_.Get("/sheet.csv", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("Key,English [en-US],Turkish [tr-TR]\nHello,Hello there,Merhaba\nOnline,Fresh,Taze\n", "text/csv");
        });
        server_.Get("/same.csv", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("Key,English [en-US]\nHello,Hello\n", "text/csv");
        });
        server_.Get("/garbage.csv", [](const httplib::Request&, httplib::Response& res) { res.set_content("<html>", "text/html"); });
        server_.Get("/endless.csv", [this](const httplib::Request&, httplib::Response& res) {
            // Not text/csv: the test server would brotli-compress it, slowly.
            res.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
                // The header comes first, then rows of 65,539 bytes, so the 128th row takes the
                // answer past 8,388,608 bytes. Returning false ends the stream, either because the
                // client hung up or because the test is closing down.
                const std::string rows = offset == 0 ? "Key,English [en-US]\n" : std::string(64 * 1024, 'x') + ",y\n";
                return !stopping_ && sink.write(rows.data(), rows.size());
            });
        });
        server_.Get("/large.csv", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(large_, "application/octet-stream");
        });
        server_.set_keep_alive_max_count(1);  // one answer per connection: idle ones would hold server threads
        // The system picks a free port, so parallel runs don't collide. Binding happens before the
        // thread starts, which makes the port known by the time Url() is used.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before the listen loop has begun would be missed and leave join() waiting forever.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        LocalizationManager::AddLocalizeListener([this] { ++notified_; });
    }
    void TearDown() override {
        // Set before stop() so that an endless answer in progress ends and its server thread can
        // finish. The join must come before the members are destroyed, since the handlers use them
        // and destroying a joinable thread terminates the program.
        stopping_ = true;
        server_.stop();
        thread_.join();
        LocalizationManagerTest::TearDown();
    }
    // Nearly the whole cap of a table: quoted cells with commas, quotes and line breaks.
    static std::string LargeTable() {
        // Rows of about 130 bytes are added until 7 MiB is reached, over 55,000 of them. That
        // stays below the 8 MiB at which an answer is refused.
        std::string table = "Key,English [en-US],Turkish [tr-TR]\n";
        for (int i = 0; table.size() < 7 * 1024 * 1024; ++i)
            table += "Term" + std::to_string(i) + ",\"A \"\"long\"\" text, with\nlines " + std::string(40, 'e') + "\"," +
                     std::string(50, 't') + "\n";
        return table;
    }
    std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // ASSERT_FALSE needs a void function and on failure leaves only this helper; the calling test
    // carries on. The tables are initialised first because front() needs an existing source, the
    // same one that index 0 then updates.
    void Refresh(const std::string& url, bool force) {
        LocalizationManager::InitializeIfNeeded();
        LocalizationManager::Sources().front().SetOnlineUrl(url);
        LocalizationManager::UpdateSourceFromOnline(0, force);
        // Bounded by wall time: an answer may take a while on a busy machine, however fast frames go.
        const auto start = std::chrono::steady_clock::now();
        while (LocalizationManager::IsUpdating() && std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
            Loop::RunFrame(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ASSERT_FALSE(LocalizationManager::IsUpdating()) << url;
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    int notified_ = 0;
    // Atomic because the test thread sets it while a server thread reads it.
    std::atomic<bool> stopping_{false};
    // Built with the fixture object, before the server thread exists, and constant afterwards, so
    // the handler can read it without a lock.
    const std::string large_ = LargeTable();
};

TEST_F(OnlineRefreshTest, ADownloadedTableMergesIntoTheFirstSourceAndNotifies) {
    Refresh(Url("/sheet.csv"), true);
    EXPECT_EQ(notified_, 1);
    EXPECT_EQ(LocalizationManager::GetTranslation("Hello"), "Hello there");
    EXPECT_EQ(LocalizationManager::GetTranslation("Bye"), "Bye");  // terms the sheet lacks stay
    ASSERT_TRUE(LocalizationManager::SetCurrentLanguageCode("tr-TR"));
    EXPECT_EQ(LocalizationManager::GetTranslation("Online"), "Taze");

    // Without force an unchanged table is no change; with force it still notifies.
    LocalizationManager::SetCurrentLanguageCode("en-US");
    // The two language switches above notified as well, so the count starts again from zero.
    notified_ = 0;
    Refresh(Url("/same.csv"), false);
    Refresh(Url("/same.csv"), false);  // the first brought "Hello" back; the second changes nothing
    EXPECT_EQ(notified_, 1);
    Refresh(Url("/same.csv"), true);
    EXPECT_EQ(notified_, 2);
}

// Splitting a large table runs beside the frames: none of them waits for it.
TEST_F(OnlineRefreshTest, ALargeTableIsReadWithoutHoldingUpFrames) {
    // Refresh() isn't used here because its loop doesn't time the frames.
    LocalizationManager::InitializeIfNeeded();
    LocalizationManager::Sources().front().SetOnlineUrl(Url("/large.csv"));
    LocalizationManager::UpdateSourceFromOnline(0, true);
    double longest = 0;
    const auto start = std::chrono::steady_clock::now();
    while (LocalizationManager::IsUpdating() && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        const auto frame = std::chrono::steady_clock::now();
        Loop::RunFrame(1.0f / 60);
        longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - frame).count());
    }
    ASSERT_FALSE(LocalizationManager::IsUpdating());
    EXPECT_EQ(notified_, 1);
    // Doubled quotes have become single ones, and the comma and line break inside the quotes have
    // not split the cell.
    EXPECT_EQ(LocalizationManager::GetTranslation("Term1000"), "A \"long\" text, with\nlines " + std::string(40, 'e'));
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The limit is relative, so a slow machine doesn't fail it: if the whole refresh takes 2
    // seconds, the longest frame must stay under 1 second.
    EXPECT_LT(longest, 0.5 * total);
}

TEST_F(OnlineRefreshTest, NoAddressNoNetworkOrNoTableLeavesTheTablesWithOneLogLine) {
    struct Case {
        std::string url;
        LogLevel level;
        const char* text;
    };
    // The failures arise at different stages. "/missing.csv" has no handler, port 1 is expected to
    // refuse the connection, and "/garbage.csv" downloads well but holds no table. An empty
    // address is a normal setup, so it is logged as Info.
    const std::vector<Case> cases = {
        {"", LogLevel::Info, "has no online address; the shipped tables are used"},
        {Url("/missing.csv"), LogLevel::Warning, "couldn't be downloaded"},
        {"http://127.0.0.1:1/sheet.csv", LogLevel::Warning, "couldn't be downloaded"},
        {Url("/garbage.csv"), LogLevel::Warning, "aren't a translation table"},
        {Url("/endless.csv"), LogLevel::Warning, "(the answer is larger than 8388608 bytes; refused)"},
    };
    for (const auto& c : cases) {
        ScopedLogCapture log;
        // Forced on purpose: a forced refresh notifies even for an unchanged table, so a count of
        // 0 shows that a failed one stops before notifying.
        Refresh(c.url, true);
        EXPECT_EQ(log->Count(c.level, c.text), 1) << c.url;
        // The total over both levels catches extra lines with other wording: exactly one warning
        // and no error, or neither for the empty address.
        EXPECT_EQ(log->CountLevel(LogLevel::Warning) + log->CountLevel(LogLevel::Error), c.level == LogLevel::Warning ? 1 : 0);
        EXPECT_EQ(notified_, 0) << c.url;
        EXPECT_EQ(LocalizationManager::GetTranslation("Hello"), "Hello");
    }
}

}  // namespace
}  // namespace Engine
