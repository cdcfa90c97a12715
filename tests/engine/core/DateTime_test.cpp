/*
 * Checks the tick arithmetic of TimeSpan and DateTime, then builds on it for time zones, ISO text,
 * custom patterns and JSON. Most tests walk a table of cases and compare raw ticks, because
 * DateTime equality ignores the kind; where the kind matters it is checked on its own. Tests of
 * local time first put the process in a fixed zone through ScopedTimeZone, and tests of refused
 * input count the errors in a ScopedLogCapture. Parsers report failure by returning false, while
 * constructors and arithmetic log an error and fall back to a value in range.
 */
#include "engine/core/DateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/Log.h"

namespace Engine {
namespace {

// Runs a test in a fixed time zone given as a POSIX TZ rule (no tz database needed).
class ScopedTimeZone {
public:
    // Changes the environment of the whole process, so an instance must exist before the
    // conversion under test runs and no other thread may depend on the zone meanwhile. The old
    // value is copied into a string first, since the pointer from getenv may go stale once setenv
    // replaces the variable.
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        // The C library caches the zone, so it has to be told to read TZ again.
        tzset();
    }
    // Being a destructor, this also restores the zone when a failed ASSERT leaves the test early.
    ~ScopedTimeZone() {
        if (old_) setenv("TZ", old_->c_str(), 1);
        else unsetenv("TZ");
        // Without this second call the cached rule could outlive the restored variable and leak
        // into later tests.
        tzset();
    }

private:
    // Empty means TZ was not set at all, which is restored by unsetting it; an empty TZ string
    // would be a different state.
    std::optional<std::string> old_;
};

// Ticks are 100 ns long, so this is 10,000,000.
constexpr int64_t kSecond = TimeSpan::TicksPerSecond;

TEST(TimeSpan, ComponentsAndTotalsKeepTheSignOfNegativeSpans) {
    // The five arguments run from days down to milliseconds. The shorter forms used below are
    // hours, minutes, seconds and days, hours, minutes, seconds.
    const TimeSpan span = -TimeSpan(1, 2, 3, 4, 5);  // -(1 d 2 h 3 min 4.005 s)
    EXPECT_EQ(span.Days(), -1);
    EXPECT_EQ(span.Hours(), -2);
    EXPECT_EQ(span.Minutes(), -3);
    EXPECT_EQ(span.Seconds(), -4);
    EXPECT_EQ(span.Milliseconds(), -5);
    // Components are the parts of the span, totals are the whole span in one unit: here 93,784.005
    // seconds in all, while Seconds() is just 4, both negative.
    EXPECT_DOUBLE_EQ(span.TotalSeconds(), -(86400.0 + 7200 + 180 + 4.005));
    EXPECT_DOUBLE_EQ(TimeSpan::FromHours(-1.5).TotalMinutes(), -90.0);
    // Components truncate toward zero. Minus 1.5 hours is -1 h and -30 min; rounding down would
    // give -2 h and +30 min instead.
    EXPECT_EQ(TimeSpan::FromHours(-1.5).Hours(), -1);
    EXPECT_EQ(TimeSpan::FromHours(-1.5).Minutes(), -30);
    EXPECT_EQ(span.Duration(), TimeSpan(1, 2, 3, 4, 5));
    EXPECT_LT(span, TimeSpan::Zero());
    EXPECT_EQ(TimeSpan::FromMinutes(90) - TimeSpan::FromHours(1), TimeSpan(0, 30, 0));
}

TEST(TimeSpan, FractionalUnitsRoundToTheNearestTick) {
    // A frame of 1/60 s must not be cut to whole milliseconds, or the trusted clock drifts.
    EXPECT_EQ(TimeSpan::FromSeconds(1.0 / 60.0).Ticks(), 166'667);
    // A tick is 0.0001 ms, so 0.00004 ms is 0.4 of a tick and rounds to 0, while 0.00006 ms is 0.6
    // and rounds to 1.
    EXPECT_EQ(TimeSpan::FromMilliseconds(0.00004).Ticks(), 0);
    EXPECT_EQ(TimeSpan::FromMilliseconds(0.00006).Ticks(), 1);
    EXPECT_EQ(TimeSpan::FromDays(-0.5).Ticks(), -TimeSpan::TicksPerDay / 2);
}

TEST(DateTime, FieldsAndTicksAgree) {
    struct Case {
        int y, mo, d, h, mi, s, ms;
        int64_t ticks;
        DayOfWeek weekday;
    };
    // Tick 0 is the first moment of year 1. The last row ends at 999 ms, which leaves 9,999 ticks
    // of that millisecond before MaxTicks.
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, 0, 0, DayOfWeek::Monday},
        {1970, 1, 1, 0, 0, 0, 0, DateTime::UnixEpochTicks, DayOfWeek::Thursday},
        {2000, 1, 1, 0, 0, 0, 0, 630'822'816'000'000'000, DayOfWeek::Saturday},
        {2026, 12, 23, 6, 12, 34, 0, 639'336'031'540'000'000, DayOfWeek::Wednesday},
        {2024, 2, 29, 23, 59, 59, 999, 638'448'479'999'990'000, DayOfWeek::Thursday},
        {9999, 12, 31, 23, 59, 59, 999, DateTime::MaxTicks - 9'999, DayOfWeek::Friday},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        const DateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms, DateTimeKind::Utc);
        EXPECT_EQ(t.Ticks(), c.ticks);
        // Rebuilding from the expected ticks, not from t, tests the split into fields
        // independently of the constructor that joins them.
        const DateTime back(c.ticks);
        EXPECT_EQ(back.Year(), c.y);
        EXPECT_EQ(back.Month(), c.mo);
        EXPECT_EQ(back.Day(), c.d);
        EXPECT_EQ(back.Hour(), c.h);
        EXPECT_EQ(back.Minute(), c.mi);
        EXPECT_EQ(back.Second(), c.s);
        EXPECT_EQ(back.Millisecond(), c.ms);
        EXPECT_EQ(back.DayOfWeek(), c.weekday);
        EXPECT_EQ(t.Kind(), DateTimeKind::Utc);
        EXPECT_EQ(t.Date(), DateTime(c.y, c.mo, c.d));
        // The comparison above passes whatever the kinds are, so that Date() keeps the kind needs
        // its own check.
        EXPECT_EQ(t.Date().Kind(), DateTimeKind::Utc);
    }
    // The last day of a leap year is number 366, so the count starts at 1 and includes 29
    // February.
    EXPECT_EQ(DateTime(2024, 12, 31).DayOfYear(), 366);
    EXPECT_EQ(DateTime::MinValue().Ticks(), 0);
}

TEST(DateTime, InvalidFieldsLogAndGiveTheEarliestDate) {
    struct Case {
        int y, mo, d, h, mi, s;
    };
    // Each row breaks one rule: a field just above or below its range, or a day its month lacks.
    // 1900 divides by 100 but not by 400, so it has no 29 February.
    const Case cases[] = {{2026, 13, 1, 0, 0, 0},  {2026, 12, 32, 0, 0, 0}, {2026, 2, 30, 0, 0, 0},
                          {2023, 2, 29, 0, 0, 0},  {1900, 2, 29, 0, 0, 0},  {2026, 1, 1, 24, 0, 0},
                          {2026, 1, 1, 0, 60, 0},  {2026, 1, 1, 0, 0, 60},  {0, 1, 1, 0, 0, 0},
                          {10000, 1, 1, 0, 0, 0}, {2026, 0, 1, 0, 0, 0},   {2026, 1, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        // A new capture for each case starts the count at zero, so every bad date must log exactly
        // one error of its own.
        ScopedLogCapture log;
        const DateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(t.Ticks(), 0) << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
        EXPECT_EQ(log->CountLevel(LogLevel::Error), 1);
    }
    EXPECT_TRUE(DateTime(2000, 2, 29).Ticks() > 0);  // divisible by 400: a leap year
}

TEST(DateTime, ArithmeticCrossesCalendarBoundaries) {
    const DateTime newYearsEve(2025, 12, 31, 23, 59, 59, DateTimeKind::Utc);
    EXPECT_EQ(newYearsEve.AddSeconds(1), DateTime(2026, 1, 1));
    EXPECT_EQ(newYearsEve.AddSeconds(1).Kind(), DateTimeKind::Utc);
    EXPECT_EQ(newYearsEve.AddDays(-365), DateTime(2024, 12, 31, 23, 59, 59));  // 2024 is a leap year
    EXPECT_EQ(DateTime(2024, 2, 28, 12, 0, 0).AddHours(24), DateTime(2024, 2, 29, 12, 0, 0));
    EXPECT_EQ(DateTime(2024, 3, 1).AddMinutes(-1), DateTime(2024, 2, 29, 23, 59, 0));
    // Fractions of a millisecond survive: 1.5 ms is 15,000 ticks.
    EXPECT_EQ(DateTime(2024, 3, 1).AddMilliseconds(1.5).Ticks() - DateTime(2024, 3, 1).Ticks(), 15'000);
    // Adding months keeps the time of day and pulls the day back to the last one of the target
    // month. 31 January plus one month is 29 February in 2024, and 31 March 2024 minus 13 months
    // lands in February 2023, hence the 28th.
    EXPECT_EQ(DateTime(2024, 1, 31, 8, 0, 0).AddMonths(1), DateTime(2024, 2, 29, 8, 0, 0));
    EXPECT_EQ(DateTime(2024, 3, 31).AddMonths(-13), DateTime(2023, 2, 28));
    EXPECT_EQ(DateTime(2024, 2, 29).AddYears(1), DateTime(2025, 2, 28));

    const DateTime a(2026, 12, 23, 6, 0, 0);
    const DateTime b(2026, 12, 24, 7, 30, 0);
    EXPECT_EQ(b - a, TimeSpan(1, 1, 30, 0));
    EXPECT_EQ(a - b, -TimeSpan(1, 1, 30, 0));
    EXPECT_DOUBLE_EQ((b - a).TotalHours(), 25.5);
    EXPECT_EQ(a + (b - a), b);
    DateTime c = a;
    // Plus 90 s and minus 30 s leaves one minute, so 06:00 becomes 06:01; both operators change c
    // in place.
    c += TimeSpan::FromSeconds(90);
    c -= TimeSpan::FromSeconds(30);
    EXPECT_EQ(c, DateTime(2026, 12, 23, 6, 1, 0));
}

TEST(DateTime, ArithmeticPastTheRangeIsClampedAndLogged) {
    // One capture spans all four calls, since the total at the end must show one error for each of
    // them.
    ScopedLogCapture log;
    EXPECT_EQ(DateTime::MinValue().AddSeconds(-1), DateTime::MinValue());
    EXPECT_EQ(DateTime::MaxValue().AddTicks(1), DateTime::MaxValue());
    // The result would fall in year 10000. Clamping gives the very last tick, not the first day or
    // the start of the last month.
    EXPECT_EQ(DateTime(9999, 12, 1).AddMonths(1).Ticks(), DateTime::MaxTicks);
    // So many days do not fit in a tick count. The addition then leaves the date where it was;
    // clamping the sum would have given the earliest date.
    EXPECT_EQ(DateTime::MaxValue().AddDays(-1e300), DateTime::MaxValue());  // the span itself is refused
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 4);
}

TEST(DateTime, ComparisonsIgnoreTheKind) {
    const int64_t ticks = DateTime(2026, 12, 23).Ticks();
    EXPECT_EQ(DateTime(ticks, DateTimeKind::Utc), DateTime(ticks, DateTimeKind::Local));
    // Ticks alone decide the order, even by a single tick between different kinds.
    EXPECT_LT(DateTime(ticks, DateTimeKind::Local), DateTime(ticks + 1, DateTimeKind::Unspecified));
    EXPECT_GT(DateTime(ticks + 1), DateTime(ticks, DateTimeKind::Utc));
}

TEST(DateTime, UnixSeconds) {
    EXPECT_EQ(DateTime::FromUnixSeconds(0), DateTime(1970, 1, 1));
    EXPECT_EQ(DateTime::FromUnixSeconds(0).Kind(), DateTimeKind::Utc);
    EXPECT_EQ(DateTime::FromUnixSeconds(-1), DateTime(1969, 12, 31, 23, 59, 59));
    EXPECT_EQ(DateTime::FromUnixSeconds(1'798'006'354), DateTime(2026, 12, 23, 6, 12, 34));
    // Rounds down, also before 1970.
    EXPECT_EQ(DateTime(1970, 1, 1, 0, 0, 1, 999, DateTimeKind::Utc).ToUnixSeconds(), 1);
    // Half a second before the epoch is -0.5 s, which rounds down to -1; cutting the fraction off
    // would give 0.
    EXPECT_EQ(DateTime(1969, 12, 31, 23, 59, 59, 500, DateTimeKind::Utc).ToUnixSeconds(), -1);
    const int64_t now = std::time(nullptr);
    // The two clocks are read one after the other and may fall in different seconds, so an exact
    // match would fail now and then.
    EXPECT_NEAR(static_cast<double>(DateTime::UtcNow().ToUnixSeconds()), static_cast<double>(now), 2.0);
}

TEST(DateTime, LocalConversionsFollowTheSystemTimeZone) {
    struct Case {
        const char* tz;
        DateTime utc;
        const char* localIso;
    };
    // POSIX rules count the offset westward, the reverse of ISO text: MSK-3 is three hours ahead
    // of UTC and prints +03:00. The rows include half-hour offsets on both sides of zero and
    // conversions that change the day, and even the year.
    const Case cases[] = {
        {"MSK-3", DateTime(2026, 12, 23, 6, 12, 0, DateTimeKind::Utc), "2026-12-23T09:12:00+03:00"},
        {"EST+5", DateTime(2026, 12, 23, 3, 0, 0, DateTimeKind::Utc), "2026-12-22T22:00:00-05:00"},
        {"IST-5:30", DateTime(2026, 12, 23, 20, 45, 0, DateTimeKind::Utc), "2026-12-24T02:15:00+05:30"},
        {"NST+3:30", DateTime(2026, 1, 1, 0, 0, 0, DateTimeKind::Utc), "2025-12-31T20:30:00-03:30"},
        // Daylight saving: same zone, summer and winter offsets.
        {"CET-1CEST,M3.5.0,M10.5.0/3", DateTime(2026, 7, 1, 12, 0, 0, DateTimeKind::Utc), "2026-07-01T14:00:00+02:00"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", DateTime(2026, 1, 1, 12, 0, 0, DateTimeKind::Utc), "2026-01-01T13:00:00+01:00"},
        {"UTC0", DateTime(2026, 1, 1, 12, 0, 0, DateTimeKind::Utc), "2026-01-01T12:00:00+00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz);
        // Must come before the conversions. It ends with each iteration, so the next case starts
        // from the original zone.
        ScopedTimeZone zone(c.tz);
        const DateTime local = c.utc.ToLocalTime();
        EXPECT_EQ(local.Kind(), DateTimeKind::Local);
        EXPECT_EQ(local.ToIsoString(), c.localIso);
        // Converting a value already marked Local must not shift it a second time. The same is
        // checked for Utc further down.
        EXPECT_EQ(local.ToLocalTime().Ticks(), local.Ticks());
        const DateTime back = local.ToUniversalTime();
        EXPECT_EQ(back.Kind(), DateTimeKind::Utc);
        EXPECT_EQ(back.Ticks(), c.utc.Ticks());
        EXPECT_EQ(c.utc.ToUniversalTime().Ticks(), c.utc.Ticks());
        // Unspecified reads as local going to UTC, and as UTC going to local.
        EXPECT_EQ(local.SpecifyKind(DateTimeKind::Unspecified).ToUniversalTime().Ticks(), c.utc.Ticks());
        // The ticks are the same as for the Utc value, so the missing kind has been read as UTC.
        EXPECT_EQ(c.utc.SpecifyKind(DateTimeKind::Unspecified).ToLocalTime().Ticks(), local.Ticks());
        // Local time is taken back to UTC before counting, so both describe the same instant.
        EXPECT_EQ(local.ToUnixSeconds(), c.utc.ToUnixSeconds());
    }
    ScopedTimeZone zone("MSK-3");
    const DateTime now = DateTime::Now();
    EXPECT_EQ(now.Kind(), DateTimeKind::Local);
    // The tolerance of 0.01 h is 36 s, ample for the moment between the two clock reads.
    EXPECT_NEAR((now - DateTime::UtcNow()).TotalHours(), 3.0, 0.01);
}

TEST(DateTime, IsoTextFormsByKindAndFraction) {
    const DateTime base(2026, 12, 23, 6, 12, 0);
    struct Case {
        DateTime value;
        const char* text;
    };
    // Trailing zeros of the fraction are dropped, and with a zero fraction the dot goes too.
    // 1,234,500 ticks would be .1234500 and prints as .12345, while a single tick needs all seven
    // digits. Utc adds Z and Unspecified adds nothing.
    const Case cases[] = {
        {base, "2026-12-23T06:12:00"},
        {base.SpecifyKind(DateTimeKind::Utc), "2026-12-23T06:12:00Z"},
        {base.SpecifyKind(DateTimeKind::Utc).AddTicks(1'234'500), "2026-12-23T06:12:00.12345Z"},
        {base.AddTicks(1), "2026-12-23T06:12:00.0000001"},
        {base.AddTicks(9'999'999), "2026-12-23T06:12:00.9999999"},
        {base.AddMilliseconds(500), "2026-12-23T06:12:00.5"},
        {DateTime::MinValue(), "0001-01-01T00:00:00"},
        {DateTime::MaxValue(), "9999-12-31T23:59:59.9999999"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.ToIsoString(), c.text);
}

TEST(DateTime, TryParseIsoReadsTheCommonForms) {
    const int64_t at = DateTime(2026, 12, 23, 6, 12, 34).Ticks();
    struct Case {
        const char* text;
        int64_t ticks;
        DateTimeKind kind;
    };
    // An offset is subtracted and the result marked Utc: 11:42:34.25+05:30 becomes 06:12:34.25.
    // Text with neither Z nor offset stays Unspecified. Digits past the seventh are cut, not
    // rounded, so .123456789 gives 1,234,567 ticks and not 1,234,568. Missing seconds count as
    // zero, hence the 34 taken off.
    const Case cases[] = {
        {"2026-12-23T06:12:34", at, DateTimeKind::Unspecified},
        {"2026-12-23T06:12:34Z", at, DateTimeKind::Utc},
        {"2026-12-23t06:12:34z", at, DateTimeKind::Utc},
        {"2026-12-23 06:12:34Z", at, DateTimeKind::Utc},
        {"2026-12-23T06:12Z", at - 34 * kSecond, DateTimeKind::Utc},
        {"2026-12-23T06:12", at - 34 * kSecond, DateTimeKind::Unspecified},
        {"2026-12-23T06:12:34.5Z", at + 5'000'000, DateTimeKind::Utc},
        {"2026-12-23T06:12:34.1234567Z", at + 1'234'567, DateTimeKind::Utc},
        {"2026-12-23T06:12:34.123456789Z", at + 1'234'567, DateTimeKind::Utc},
        {"2026-12-23T06:12:34.123456+00:00", at + 1'234'560, DateTimeKind::Utc},
        {"2026-12-23T09:12:34+03:00", at, DateTimeKind::Utc},
        {"2026-12-23T09:12:34+0300", at, DateTimeKind::Utc},
        {"2026-12-23T09:12:34+03", at, DateTimeKind::Utc},
        {"2026-12-23T01:12:34-05:00", at, DateTimeKind::Utc},
        {"2026-12-23T11:42:34.25+05:30", at + 2'500'000, DateTimeKind::Utc},
        {"2026-12-24T00:30:00+01:00", DateTime(2026, 12, 23, 23, 30, 0).Ticks(), DateTimeKind::Utc},
        {"2024-02-29T00:00:00", DateTime(2024, 2, 29).Ticks(), DateTimeKind::Unspecified},
        {"0001-01-01T00:00:00", 0, DateTimeKind::Unspecified},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DateTime out;
        ASSERT_TRUE(DateTime::TryParseIso(c.text, out));
        EXPECT_EQ(out.Ticks(), c.ticks);
        EXPECT_EQ(out.Kind(), c.kind);
    }
}

TEST(DateTime, TryParseIsoRejectsBadTextAndLeavesTheOutputAlone) {
    // Widths are fixed, the time is required, spaces are not trimmed, and nothing may follow the
    // zone. A fraction needs seconds before it and at least one digit after the dot.
    const char* cases[] = {
        "",
        "garbage",
        "2026-12-23",
        "2026-12-23T06",
        "2026-13-01T00:00:00",
        "2026-00-01T00:00:00",
        "2026-12-32T00:00:00",
        "2026-02-30T00:00:00",
        "2023-02-29T00:00:00",
        "0000-01-01T00:00:00",
        "2026-12-23T24:00:00",
        "2026-12-23T06:60:00",
        "2026-12-23T06:12:60",
        "2026-12-23T06:12:34.",
        "2026-12-23T06:12:34Zjunk",
        "2026-12-23T06:12:34 ",
        " 2026-12-23T06:12:34",
        "2026-12-23T06:12:34+3:00",
        "2026-12-23T06:12:34+03:6",
        "2026-12-23T06:12:34+03:60",
        "2026-12-23T06:12:34+15:00",
        "2026-12-23X06:12:34",
        "26-12-23T06:12:34",
        "2026-1-23T06:12:34",
        "2026-12-23T06:12.5Z",
        "0001-01-01T00:00:00+01:00",  // before the earliest date once converted
        "9999-12-31T23:59:59-01:00",  // after the last date once converted
    };
    // Local is a kind that the accepted forms above do not produce, so even a parser that wrote
    // just the kind before failing would be noticed.
    const DateTime sentinel(2001, 2, 3, 4, 5, 6, DateTimeKind::Local);
    for (const char* text : cases) {
        DateTime out = sentinel;
        EXPECT_FALSE(DateTime::TryParseIso(text, out)) << text;
        EXPECT_EQ(out.Ticks(), sentinel.Ticks()) << text;
        EXPECT_EQ(out.Kind(), DateTimeKind::Local) << text;
    }
}

TEST(DateTime, IsoTextRoundTrips) {
    // The samples sit at both ends of the range and on either side of a whole second, where a lost
    // or rounded tick would show.
    const int64_t samples[] = {0, 1, 9'999'999, 10'000'000, 630'822'816'000'000'001, 639'336'031'541'234'567,
                               DateTime::MaxTicks};
    for (int64_t ticks : samples) {
        // Local is left out because its text carries an offset and so reads back as Utc; it is
        // covered separately below.
        for (DateTimeKind kind : {DateTimeKind::Unspecified, DateTimeKind::Utc}) {
            const DateTime value(ticks, kind);
            DateTime back;
            ASSERT_TRUE(DateTime::TryParseIso(value.ToIsoString(), back)) << value.ToIsoString();
            EXPECT_EQ(back.Ticks(), ticks);
            EXPECT_EQ(back.Kind(), kind);
        }
    }
    // A local value comes back as the same instant in UTC.
    ScopedTimeZone zone("IST-5:30");
    // The 42 extra ticks show that the fraction survives both the zone conversion and the text.
    const DateTime local = DateTime(2026, 12, 23, 6, 12, 34, DateTimeKind::Utc).AddTicks(42).ToLocalTime();
    DateTime back;
    ASSERT_TRUE(DateTime::TryParseIso(local.ToIsoString(), back));
    EXPECT_EQ(back.Kind(), DateTimeKind::Utc);
    EXPECT_EQ(back.Ticks(), local.ToUniversalTime().Ticks());
}

TEST(DateTime, CustomPatterns) {
    const DateTime t(2026, 12, 3, 6, 2, 4, 50, DateTimeKind::Utc);
    EXPECT_EQ(t.Format("yyyy-MM-ddTHH:mm:ss"), "2026-12-03T06:02:04");
    // Quoted parts are copied without their quotes, so this Z is plain text and does not depend on
    // the kind.
    EXPECT_EQ(t.Format("yyyyMMdd'T'HHmmss'Z'"), "20261203T060204Z");
    // Single letters print without padding, and yy takes the last two digits of the year.
    EXPECT_EQ(t.Format("d/M/yy H:m:s.fff"), "3/12/26 6:2:4.050");
    // Capital F drops trailing zeros and small f keeps them: 50 ms is 05 in one and 0500 in the
    // other.
    EXPECT_EQ(t.Format("ss.FFFF|ss.ffff"), "04.05|04.0500");
    // When the fraction is zero, FFF prints nothing and takes the dot before it away as well.
    EXPECT_EQ(t.Date().Format("HH:mm:ss.FFF"), "00:00:00");
    // A backslash makes the next character literal, and K writes the zone mark, which is Z for a
    // Utc value.
    EXPECT_EQ(t.Format("\\y K"), "y Z");

    DateTime out;
    ASSERT_TRUE(DateTime::TryParseExact("2026-12-03T06:02:04", "yyyy-MM-ddTHH:mm:ss", out));
    // The pattern has no fraction, so the 50 ms of t, 500,000 ticks, are missing from the result.
    EXPECT_EQ(out.Ticks(), t.Ticks() - 500'000);
    EXPECT_EQ(out.Kind(), DateTimeKind::Unspecified);
    // K also reads an offset: 06:02:04.05 at +01:00 is 05:02:04.05 in UTC.
    ASSERT_TRUE(DateTime::TryParseExact("2026-12-03 06:02:04.05+01:00", "yyyy-MM-dd HH:mm:ss.FFFK", out));
    EXPECT_EQ(out.Ticks(), t.AddHours(-1).Ticks());
    EXPECT_EQ(out.Kind(), DateTimeKind::Utc);
    // Reading mirrors writing, so with FFF both the dot and the digits may be absent.
    ASSERT_TRUE(DateTime::TryParseExact("2026-12-03 06:02:04", "yyyy-MM-dd HH:mm:ss.FFF", out));

    const DateTime sentinel(1999, 1, 1);
    // In order: an unexpected Z, a space for the T, a one-digit day where dd wants two, a day that
    // does not exist, missing seconds and empty text.
    for (const char* text : {"2026-12-03T06:02:04Z", "2026-12-03 06:02:04", "2026-12-3T06:02:04",
                             "2026-02-30T06:02:04", "2026-12-03T06:02", ""}) {
        out = sentinel;
        EXPECT_FALSE(DateTime::TryParseExact(text, "yyyy-MM-ddTHH:mm:ss", out)) << text;
        EXPECT_EQ(out.Ticks(), sentinel.Ticks()) << text;
    }
}

struct Stamped {
    DateTime when;
};
// The JSON library finds this pair by argument-dependent lookup, so both must stay in the
// namespace of Stamped.
void to_json(nlohmann::json& j, const Stamped& s) { j = nlohmann::json{{"when", s.when}}; }
void from_json(const nlohmann::json& j, Stamped& s) { j.at("when").get_to(s.when); }

TEST(DateTime, JsonFieldsUseTheIsoText) {
    const Stamped in{DateTime(2026, 12, 23, 6, 12, 34, DateTimeKind::Utc).AddTicks(5)};
    const nlohmann::json j = in;
    EXPECT_EQ(j.dump(), R"({"when":"2026-12-23T06:12:34.0000005Z"})");
    const auto out = nlohmann::json::parse(j.dump()).get<Stamped>();
    EXPECT_EQ(out.when.Ticks(), in.when.Ticks());
    EXPECT_EQ(out.when.Kind(), DateTimeKind::Utc);

    // ordered_json is a different type from json, so this line also proves that the conversions
    // are not tied to one of them.
    nlohmann::ordered_json ordered = DateTime::MinValue();
    EXPECT_EQ(ordered.get<DateTime>().Ticks(), 0);

    // Text that is no date, a number and null all raise the same exception type, so a caller has
    // one case to catch.
    for (const char* bad : {R"({"when":"yesterday"})", R"({"when":12})", R"({"when":null})"}) {
        EXPECT_THROW(nlohmann::json::parse(bad).get<Stamped>(), nlohmann::json::type_error) << bad;
    }
}

}  // namespace
}  // namespace Engine
