#pragma once
// A calendar instant in 100-ns ticks since 0001-01-01T00:00:00, with a kind (unspecified, UTC,
// local), as the game's save records and time service store and compare it.
#include <compare>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "engine/core/TimeSpan.h"

namespace Engine {

enum class DateTimeKind : int32_t { Unspecified = 0, Utc = 1, Local = 2 };

enum class DayOfWeek : int32_t {
    Sunday = 0,
    Monday = 1,
    Tuesday = 2,
    Wednesday = 3,
    Thursday = 4,
    Friday = 5,
    Saturday = 6
};

class DateTime {
public:
    /// Ticks of 9999-12-31T23:59:59.9999999, the last representable instant.
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;
    /// Ticks of 1970-01-01T00:00:00.
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

    /// The earliest date (ticks 0, unspecified kind).
    constexpr DateTime() = default;
    /// Ticks outside [0, MaxTicks] log an error and give the earliest date.
    explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    /// Invalid fields (month 13, Feb 30, hour 24 ...) log an error and give the earliest date.
    DateTime(int32_t year, int32_t month, int32_t day, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
             DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
             int32_t millisecond, DateTimeKind kind = DateTimeKind::Unspecified);

    static constexpr DateTime MinValue() { return DateTime(); }
    static DateTime MaxValue() { return DateTime(MaxTicks); }
    /// The system clock, UTC kind.
    static DateTime UtcNow();
    /// The system clock in the system time zone, local kind.
    static DateTime Now();
    /// Seconds since 1970-01-01T00:00:00Z, UTC kind.
    static DateTime FromUnixSeconds(int64_t seconds);

    static bool IsLeapYear(int32_t year);
    /// Days of `month` (1-12) in `year`; 0 for an invalid month.
    static int32_t DaysInMonth(int32_t year, int32_t month);

    constexpr int64_t Ticks() const { return ticks_; }
    constexpr DateTimeKind Kind() const { return kind_; }
    int32_t Year() const;
    int32_t Month() const;
    int32_t Day() const;
    int32_t Hour() const { return static_cast<int32_t>(ticks_ / TimeSpan::TicksPerHour % 24); }
    int32_t Minute() const { return static_cast<int32_t>(ticks_ / TimeSpan::TicksPerMinute % 60); }
    int32_t Second() const { return static_cast<int32_t>(ticks_ / TimeSpan::TicksPerSecond % 60); }
    int32_t Millisecond() const { return static_cast<int32_t>(ticks_ / TimeSpan::TicksPerMillisecond % 1000); }
    /// Midnight of the same day, same kind.
    DateTime Date() const;
    TimeSpan TimeOfDay() const { return TimeSpan(ticks_ % TimeSpan::TicksPerDay); }
    Engine::DayOfWeek DayOfWeek() const;
    int32_t DayOfYear() const;
    /// The same ticks with another kind (no conversion).
    DateTime SpecifyKind(DateTimeKind kind) const;

    // Arithmetic keeps the kind. A result outside the representable range logs an error and
    // is clamped to the earliest or the last date.
    DateTime Add(TimeSpan span) const;
    DateTime AddTicks(int64_t ticks) const;
    DateTime AddMilliseconds(double value) const { return Add(TimeSpan::FromMilliseconds(value)); }
    DateTime AddSeconds(double value) const { return Add(TimeSpan::FromSeconds(value)); }
    DateTime AddMinutes(double value) const { return Add(TimeSpan::FromMinutes(value)); }
    DateTime AddHours(double value) const { return Add(TimeSpan::FromHours(value)); }
    DateTime AddDays(double value) const { return Add(TimeSpan::FromDays(value)); }
    /// Calendar months; the day is cut to the end of a shorter month (Jan 31 + 1 month = Feb 28/29).
    DateTime AddMonths(int32_t months) const;
    DateTime AddYears(int32_t years) const { return AddMonths(years * 12); }
    TimeSpan Subtract(const DateTime& other) const { return TimeSpan(ticks_ - other.ticks_); }
    DateTime Subtract(TimeSpan span) const { return Add(-span); }

    DateTime operator+(TimeSpan span) const { return Add(span); }
    DateTime operator-(TimeSpan span) const { return Add(-span); }
    TimeSpan operator-(const DateTime& other) const { return Subtract(other); }
    DateTime& operator+=(TimeSpan span) { return *this = Add(span); }
    DateTime& operator-=(TimeSpan span) { return *this = Add(-span); }

    // Comparisons look at the ticks only; the kind is ignored.
    constexpr bool operator==(const DateTime& other) const { return ticks_ == other.ticks_; }
    constexpr std::strong_ordering operator<=>(const DateTime& other) const { return ticks_ <=> other.ticks_; }

    /// UTC kind. Local and unspecified values are read as local time of the system time zone.
    DateTime ToUniversalTime() const;
    /// Local kind. UTC and unspecified values are read as UTC.
    DateTime ToLocalTime() const;
    /// Whole seconds since 1970-01-01T00:00:00Z of the instant (through ToUniversalTime), rounded down.
    int64_t ToUnixSeconds() const;

    /// "yyyy-MM-ddTHH:mm:ss", then ".fffffff" without trailing zeros when the fraction is not zero,
    /// then "" (unspecified), "Z" (UTC) or the local offset "+hh:mm" (local).
    std::string ToIsoString() const;
    /// Reads ISO 8601 date-time text: "yyyy-MM-ddTHH:mm[:ss[.f...]]" ('T' or a space), an optional
    /// "Z", "+hh:mm", "+hhmm" or "+hh". With a zone the result is converted to UTC (UTC kind), without
    /// one it is unspecified. Fractions past seven digits are truncated. On failure `out` is untouched.
    static bool TryParseIso(std::string_view text, DateTime& out);

    /// Custom pattern with the invariant culture: yyyy MM M dd d HH H mm m ss s, f..fffffff (fixed
    /// fraction digits), F..FFFFFFF (trailing zeros dropped, with a preceding '.' when all are zero),
    /// K (kind suffix as in ToIsoString), 'quoted' and \-escaped literals; other characters are literal.
    std::string Format(std::string_view pattern) const;
    /// The exact inverse of Format: the whole text must match the pattern. 'K' accepts nothing, "Z" or
    /// an offset; a zone converts the result to UTC. On failure `out` is untouched.
    static bool TryParseExact(std::string_view text, std::string_view pattern, DateTime& out);

private:
    static bool TryMakeTicks(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                             int32_t second, int64_t fractionTicks, int64_t& ticks);
    void CivilDate(int32_t& year, int32_t& month, int32_t& day) const;
    /// Offset of the system time zone at a UTC instant, in ticks.
    static int64_t LocalOffsetAtUtc(int64_t utcTicks);
    /// ticks - offset (a parsed zone) as UTC; false when out of range.
    static bool ApplyOffset(int64_t ticks, int64_t offsetTicks, DateTime& out);

    int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

}  // namespace Engine

namespace nlohmann {

/// Save records hold DateTime fields as their ISO text; anything else is a type error, as the JSON
/// reader reports for any field of the wrong type.
template <>
struct adl_serializer<Engine::DateTime> {
    template <typename BasicJsonType>
    static void to_json(BasicJsonType& j, const Engine::DateTime& value) {
        j = value.ToIsoString();
    }
    template <typename BasicJsonType>
    static void from_json(const BasicJsonType& j, Engine::DateTime& value) {
        if (!j.is_string())
            throw BasicJsonType::type_error::create(302, std::string("type must be string, but is ") + j.type_name(),
                                                    &j);
        const auto& text = j.template get_ref<const typename BasicJsonType::string_t&>();
        if (!Engine::DateTime::TryParseIso(text, value))
            throw BasicJsonType::type_error::create(302, "Could not convert string to DateTime: " + text, &j);
    }
};

}  // namespace nlohmann
