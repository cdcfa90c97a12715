/*
 * Stores a point in time as ticks since 0001-01-01 plus a kind, and converts between that count,
 * calendar fields, Unix time, local time and text. Calendar input passes through TryMakeTicks,
 * which validates it and uses DaysFromCivil; CivilDate does the reverse for the getters, AddMonths
 * and Format. Arithmetic checks its range before adding and clamps to the nearest end with a
 * logged error, while the parsers return false and leave their output alone. Conversions between
 * local and UTC take the offset from the C library's time zone data.
 */
#include "engine/core/DateTime.h"

#include <ctime>

#include "engine/core/Log.h"

namespace Engine {
namespace {

constexpr int64_t kFractionTicks = TimeSpan::TicksPerSecond;  // seven decimal digits
constexpr int64_t kMaxOffsetTicks = 14 * TimeSpan::TicksPerHour;

// Days between 1970-01-01 and the given civil date (proleptic Gregorian), after H. Hinnant.
constexpr int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // The year is counted from March, so January and February belong to the previous one and a
    // leap day falls at the very end.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 to round down to the
    // start of their 400-year cycle.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Days before the month, with March as 0: April gives (153 + 2) / 5 = 31 and May (306 + 2) / 5
    // = 61, which follows the 31/30 pattern without a table.
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year cycle has 146097 days, and 719468 days separate 0000-03-01 from 1970-01-01.
    return era * 146097 + doe - 719468;
}

// 0001-01-01 counts as year 0, day 306 of the March-based calendar, so the call gives 306 - 719468
// = -719162 and this constant is 719162.
constexpr int64_t kDaysTo1970 = -DaysFromCivil(1, 1, 1);

// Rounds toward negative infinity where plain division rounds toward zero: FloorDiv(-1, 12) is -1,
// not 0. Times before 1970 and negative month shifts depend on it. b must not be 0.
constexpr int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Brings ticks into range before constructing, so the constructor's own range error is not logged.
// Callers pass -1 or MaxTicks + 1 to ask for an end of the range.
DateTime Clamped(int64_t ticks, DateTimeKind kind) {
    if (ticks < 0) return DateTime(0, kind);
    if (ticks > DateTime::MaxTicks) return DateTime(DateTime::MaxTicks, kind);
    return DateTime(ticks, kind);
}

// value must not be negative. Digits are collected last to first and then written in reverse; the
// do loop gives 0 one digit. width is a minimum, so 2024 at width 2 stays "2024".
void AppendPadded(std::string& out, int64_t value, int width) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = n; i < width; ++i) out.push_back('0');
    while (n > 0) out.push_back(digits[--n]);
}

void AppendOffset(std::string& out, int64_t offsetTicks) {
    out.push_back(offsetTicks < 0 ? '-' : '+');
    // The sign is already written, so the magnitude is split: 5 h 30 min west is 330 minutes,
    // printed as "-05:30". Any seconds in the offset are dropped.
    const int64_t minutes = (offsetTicks < 0 ? -offsetTicks : offsetTicks) / TimeSpan::TicksPerMinute;
    AppendPadded(out, minutes / 60, 2);
    out.push_back(':');
    AppendPadded(out, minutes % 60, 2);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads between `minDigits` and `maxDigits` decimal digits at `pos`.
bool ReadNumber(std::string_view text, size_t& pos, int minDigits, int maxDigits, int32_t& value) {
    // Takes as many digits as it can up to maxDigits and moves pos only on success. Callers ask
    // for at most four digits, so v cannot overflow.
    int n = 0;
    int32_t v = 0;
    while (n < maxDigits && pos + n < text.size() && IsDigit(text[pos + n])) {
        v = v * 10 + (text[pos + n] - '0');
        ++n;
    }
    if (n < minDigits) return false;
    pos += n;
    value = v;
    return true;
}

bool ReadChar(std::string_view text, size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// Fraction digits after the point: the first seven count, more are truncated. `maxDigits` caps the run.
bool ReadFraction(std::string_view text, size_t& pos, int minDigits, size_t maxDigits, int64_t& ticks) {
    size_t n = 0;
    int64_t value = 0;
    int64_t scale = kFractionTicks;
    while (n < maxDigits && pos + n < text.size() && IsDigit(text[pos + n])) {
        // Each digit is worth a tenth of the one before: "25" gives 2 * 1000000 + 5 * 100000 =
        // 2500000 ticks, a quarter second. After seven digits scale is 1 and later digits are only
        // skipped.
        if (scale > 1) {
            scale /= 10;
            value += (text[pos + n] - '0') * scale;
        }
        ++n;
    }
    if (n < static_cast<size_t>(minDigits)) return false;
    pos += n;
    ticks = value;
    return true;
}

// "Z", "+hh:mm", "+hhmm" or "+hh" (also "-"); false when something else starts here.
bool ReadZone(std::string_view text, size_t& pos, int64_t& offsetTicks) {
    if (pos >= text.size()) return false;
    if (text[pos] == 'Z' || text[pos] == 'z') {
        ++pos;
        offsetTicks = 0;
        return true;
    }
    if (text[pos] != '+' && text[pos] != '-') return false;
    const bool negative = text[pos] == '-';
    // Works on a copy of the position, so a malformed zone leaves pos at the sign and the callers'
    // end-of-text check rejects the string.
    size_t p = pos + 1;
    int32_t hours = 0;
    int32_t minutes = 0;
    if (!ReadNumber(text, p, 2, 2, hours)) return false;
    if (ReadChar(text, p, ':')) {
        if (!ReadNumber(text, p, 2, 2, minutes)) return false;
    } else if (p < text.size() && IsDigit(text[p])) {
        if (!ReadNumber(text, p, 2, 2, minutes)) return false;
    }
    const int64_t offset = hours * TimeSpan::TicksPerHour + minutes * TimeSpan::TicksPerMinute;
    // The sign is applied afterwards, so this one limit covers both directions: "+14:00" passes
    // and "-14:01" does not.
    if (minutes > 59 || offset > kMaxOffsetTicks) return false;
    pos = p;
    offsetTicks = negative ? -offset : offset;
    return true;
}

size_t RunLength(std::string_view pattern, size_t pos) {
    size_t n = 1;
    while (pos + n < pattern.size() && pattern[pos + n] == pattern[pos]) ++n;
    return n;
}

// Must agree with the switches in Format and TryParseExact. A letter listed here without a case
// there would be skipped silently instead of being treated as literal text.
bool IsTokenLetter(char c) {
    return c == 'y' || c == 'M' || c == 'd' || c == 'H' || c == 'm' || c == 's' || c == 'f' || c == 'F' ||
           c == 'K';
}

}  // namespace

// An out-of-range count is logged and ticks_ keeps its default value; the kind is set either way.
DateTime::DateTime(int64_t ticks, DateTimeKind kind) : kind_(kind) {
    if (ticks < 0 || ticks > MaxTicks) {
        Log::Error("DateTime ticks {0} are out of range", ticks);
        return;
    }
    ticks_ = ticks;
}

DateTime::DateTime(int32_t year, int32_t month, int32_t day, DateTimeKind kind)
    : DateTime(year, month, day, 0, 0, 0, 0, kind) {}

DateTime::DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                   DateTimeKind kind)
    : DateTime(year, month, day, hour, minute, second, 0, kind) {}

DateTime::DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                   int32_t millisecond, DateTimeKind kind)
    : kind_(kind) {
    int64_t ticks = 0;
    if (millisecond < 0 || millisecond > 999 ||
        !TryMakeTicks(year, month, day, hour, minute, second, millisecond * TimeSpan::TicksPerMillisecond, ticks)) {
        Log::Error("DateTime {0}-{1}-{2} {3}:{4}:{5}.{6} is out of range", year, month, day, hour, minute, second,
                   millisecond);
        return;
    }
    ticks_ = ticks;
}

bool DateTime::TryMakeTicks(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                            int32_t second, int64_t fractionTicks, int64_t& ticks) {
    // DaysInMonth also depends on the year, so 29 February passes only in leap years. Second 60 is
    // refused, so leap seconds cannot be represented. ticks is untouched on failure.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || fractionTicks < 0 ||
        fractionTicks >= kFractionTicks)
        return false;
    // Moves the day count from 1970 to 0001-01-01, which becomes day 0.
    const int64_t days = DaysFromCivil(year, month, day) + kDaysTo1970;
    ticks = days * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
            second * TimeSpan::TicksPerSecond + fractionTicks;
    return true;
}

DateTime DateTime::UtcNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // A tick is 100 nanoseconds, hence the division of tv_nsec.
    return DateTime(UnixEpochTicks + static_cast<int64_t>(now.tv_sec) * TimeSpan::TicksPerSecond + now.tv_nsec / 100,
                    DateTimeKind::Utc);
}

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }

DateTime DateTime::FromUnixSeconds(int64_t seconds) {
    constexpr int64_t minSeconds = -UnixEpochTicks / TimeSpan::TicksPerSecond;
    constexpr int64_t maxSeconds = (MaxTicks - UnixEpochTicks) / TimeSpan::TicksPerSecond;
    // Checked in seconds, before the multiplication below could overflow.
    if (seconds < minSeconds || seconds > maxSeconds) {
        Log::Error("Unix time {0} is out of range", seconds);
        return Clamped(seconds < minSeconds ? -1 : MaxTicks + 1, DateTimeKind::Utc);
    }
    return DateTime(UnixEpochTicks + seconds * TimeSpan::TicksPerSecond, DateTimeKind::Utc);
}

bool DateTime::IsLeapYear(int32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int32_t DateTime::DaysInMonth(int32_t year, int32_t month) {
    static constexpr int32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 0 for a bad month makes every day number fail the test in TryMakeTicks.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

void DateTime::CivilDate(int32_t& year, int32_t& month, int32_t& day) const {
    // Inverse of DaysFromCivil.
    const int64_t z = ticks_ / TimeSpan::TicksPerDay - kDaysTo1970 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Removes the leap days before dividing by 365, so the last day of a leap year does not spill
    // into the next. On the last day of a cycle, doe = 146096 gives (146096 - 100 + 4 - 1) / 365 =
    // 399, not 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Day 0 traces back as doy 306, so mp = 1532 / 153 = 10, day = 306 - 306 + 1 = 1, month = 10 -
    // 9 = 1, and the year moves from 0 to 1 because the month is January.
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int32_t>(yoe + era * 400 + (month <= 2));
}

int32_t DateTime::Year() const {
    int32_t y, m, d;
    CivilDate(y, m, d);
    return y;
}

int32_t DateTime::Month() const {
    int32_t y, m, d;
    CivilDate(y, m, d);
    return m;
}

int32_t DateTime::Day() const {
    int32_t y, m, d;
    CivilDate(y, m, d);
    return d;
}

DateTime DateTime::Date() const { return DateTime(ticks_ - ticks_ % TimeSpan::TicksPerDay, kind_); }

Engine::DayOfWeek DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<Engine::DayOfWeek>((ticks_ / TimeSpan::TicksPerDay + 1) % 7);
}

int32_t DateTime::DayOfYear() const {
    const int64_t days = ticks_ / TimeSpan::TicksPerDay;
    // Counts from 1 January of the same year, which is itself day 1, so 1 February is 31 + 1 = 32.
    return static_cast<int32_t>(days - (DaysFromCivil(Year(), 1, 1) + kDaysTo1970) + 1);
}

// Relabels the same ticks without shifting them, unlike ToLocalTime and ToUniversalTime.
DateTime DateTime::SpecifyKind(DateTimeKind kind) const { return DateTime(ticks_, kind); }

DateTime DateTime::Add(TimeSpan span) const { return AddTicks(span.Ticks()); }

DateTime DateTime::AddTicks(int64_t ticks) const {
    // Both operands are bounded well inside int64 only on this side; check before adding.
    if (ticks > MaxTicks - ticks_ || ticks < -ticks_) {
        Log::Error("DateTime {0} + {1} ticks is out of range", ToIsoString(), ticks);
        return Clamped(ticks < 0 ? -1 : MaxTicks + 1, kind_);
    }
    return DateTime(ticks_ + ticks, kind_);
}

DateTime DateTime::AddMonths(int32_t months) const {
    int32_t y, m, d;
    CivilDate(y, m, d);
    // Months are numbered from 0 so that division splits year and month. 2024-01 minus one month
    // is 24287, giving year 2023 and month 24287 - 24276 + 1 = 12. The sum is 64-bit because
    // months can be any int32_t.
    const int64_t total = static_cast<int64_t>(y) * 12 + (m - 1) + months;
    const int64_t newYear = FloorDiv(total, 12);
    const int32_t newMonth = static_cast<int32_t>(total - newYear * 12 + 1);
    if (newYear < 1 || newYear > 9999) {
        Log::Error("DateTime {0} + {1} months is out of range", ToIsoString(), months);
        return Clamped(newYear < 1 ? -1 : MaxTicks + 1, kind_);
    }
    const int32_t year = static_cast<int32_t>(newYear);
    // A day the target month lacks becomes its last day: 31 January 2024 plus one month is 29
    // February.
    const int32_t day = d < DaysInMonth(year, newMonth) ? d : DaysInMonth(year, newMonth);
    int64_t ticks = 0;
    TryMakeTicks(year, newMonth, day, 0, 0, 0, 0, ticks);
    // TryMakeTicks built midnight only, so the original time of day is added back.
    return DateTime(ticks + ticks_ % TimeSpan::TicksPerDay, kind_);
}

int64_t DateTime::LocalOffsetAtUtc(int64_t utcTicks) {
    // Floors so that a fraction of a second before 1970 belongs to the earlier second.
    const time_t seconds = static_cast<time_t>(FloorDiv(utcTicks - UnixEpochTicks, TimeSpan::TicksPerSecond));
    tm local{};
    if (!localtime_r(&seconds, &local)) return 0;
    // tm_gmtoff is in seconds east of UTC and includes daylight saving at that instant.
    return static_cast<int64_t>(local.tm_gmtoff) * TimeSpan::TicksPerSecond;
}

DateTime DateTime::ToLocalTime() const {
    // Only Local returns early, so an Unspecified time is read as UTC here, whereas
    // ToUniversalTime reads it as local.
    if (kind_ == DateTimeKind::Local) return *this;
    return Clamped(ticks_ + LocalOffsetAtUtc(ticks_), DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const {
    if (kind_ == DateTimeKind::Utc) return *this;
    // A wall-clock time has no offset of its own: guess with the offset at the same ticks read as UTC,
    // then take the offset at the guess, which settles the hours around a daylight-saving change.
    const int64_t guess = ticks_ - LocalOffsetAtUtc(ticks_);
    // Suppose a zone moves from +1 to +2 at 01:00 UTC. Wall time 01:30 first finds +2, which puts
    // the guess at 23:30 the day before; the offset there is +1, giving the right 00:30 UTC.
    return Clamped(ticks_ - LocalOffsetAtUtc(guess), DateTimeKind::Utc);
}

int64_t DateTime::ToUnixSeconds() const {
    // Half a second before 1970 gives -1, not 0.
    return FloorDiv(ToUniversalTime().ticks_ - UnixEpochTicks, TimeSpan::TicksPerSecond);
}

std::string DateTime::ToIsoString() const { return Format("yyyy-MM-ddTHH:mm:ss.FFFFFFFK"); }

std::string DateTime::Format(std::string_view pattern) const {
    int32_t year, month, day;
    CivilDate(year, month, day);
    const int64_t fraction = ticks_ % kFractionTicks;
    std::string out;
    out.reserve(pattern.size() + 8);
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '\'' || c == '"') {
            const size_t end = pattern.find(c, i + 1);
            // A quote without a partner runs to the end of the pattern.
            const size_t stop = end == std::string_view::npos ? pattern.size() : end;
            out.append(pattern.substr(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        // A backslash as the last character escapes nothing and is copied as it is.
        if (c == '\\' && i + 1 < pattern.size()) {
            out.push_back(pattern[i + 1]);
            i += 2;
            continue;
        }
        if (!IsTokenLetter(c)) {
            out.push_back(c);
            ++i;
            continue;
        }
        const size_t n = RunLength(pattern, i);
        const int width = n >= 2 ? 2 : 1;
        switch (c) {
            case 'y':
                // Two letters give the last two digits of the year; other lengths give the whole
                // year padded to that length.
                if (n == 2) AppendPadded(out, year % 100, 2);
                else AppendPadded(out, year, static_cast<int>(n));
                break;
            case 'M': AppendPadded(out, month, width); break;
            case 'd': AppendPadded(out, day, width); break;
            case 'H': AppendPadded(out, Hour(), width); break;
            case 'm': AppendPadded(out, Minute(), width); break;
            case 's': AppendPadded(out, Second(), width); break;
            case 'f':
            case 'F': {
                const size_t digits = n > 7 ? 7 : n;
                std::string text;
                // Padded to all seven digits first, so cutting the text truncates and keeps
                // leading zeros: 1234567 ticks with "fff" gives "123".
                AppendPadded(text, fraction, 7);
                text.resize(digits);
                if (c == 'F') {
                    while (!text.empty() && text.back() == '0') text.pop_back();
                    // With no digits left the point before them goes too, so "ss.FFF" on a whole
                    // second prints only the seconds.
                    if (text.empty() && !out.empty() && out.back() == '.') out.pop_back();
                }
                out += text;
                break;
            }
            case 'K':
                // An Unspecified time writes nothing. A local one gets its offset as the
                // difference between its own ticks and its UTC ticks.
                if (kind_ == DateTimeKind::Utc) out.push_back('Z');
                else if (kind_ == DateTimeKind::Local) AppendOffset(out, ticks_ - ToUniversalTime().ticks_);
                break;
        }
        i += n;
    }
    return out;
}

bool DateTime::ApplyOffset(int64_t ticks, int64_t offsetTicks, DateTime& out) {
    // Text holds local time, so the offset is subtracted: 00:30 at +02:00 is 22:30 UTC on the
    // previous day. Near either end of the range this can leave it, hence the check.
    const int64_t utc = ticks - offsetTicks;
    if (utc < 0 || utc > MaxTicks) return false;
    out = DateTime(utc, DateTimeKind::Utc);
    return true;
}

bool DateTime::TryParseIso(std::string_view text, DateTime& out) {
    size_t pos = 0;
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int64_t fraction = 0;
    if (!ReadNumber(text, pos, 4, 4, year) || !ReadChar(text, pos, '-') || !ReadNumber(text, pos, 2, 2, month) ||
        !ReadChar(text, pos, '-') || !ReadNumber(text, pos, 2, 2, day))
        return false;
    if (!ReadChar(text, pos, 'T') && !ReadChar(text, pos, 't') && !ReadChar(text, pos, ' ')) return false;
    if (!ReadNumber(text, pos, 2, 2, hour) || !ReadChar(text, pos, ':') || !ReadNumber(text, pos, 2, 2, minute))
        return false;
    // Seconds may be left out, but a fraction is read only after them, and a point needs at least
    // one digit.
    if (ReadChar(text, pos, ':')) {
        if (!ReadNumber(text, pos, 2, 2, second)) return false;
        if (ReadChar(text, pos, '.') && !ReadFraction(text, pos, 1, text.size(), fraction)) return false;
    }
    int64_t offset = 0;
    const bool zoned = ReadZone(text, pos, offset);
    // Catches trailing text and also a malformed zone, since ReadZone reports false for both a
    // missing and a bad one.
    if (pos != text.size()) return false;
    int64_t ticks = 0;
    if (!TryMakeTicks(year, month, day, hour, minute, second, fraction, ticks)) return false;
    if (zoned) return ApplyOffset(ticks, offset, out);
    out = DateTime(ticks, DateTimeKind::Unspecified);
    return true;
}

bool DateTime::TryParseExact(std::string_view text, std::string_view pattern, DateTime& out) {
    // Fields the pattern does not mention keep these values, so a time-only pattern gives that
    // time on 0001-01-01.
    int32_t year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int64_t fraction = 0;
    int64_t offset = 0;
    bool zoned = false;
    size_t pos = 0;
    auto literal = [&](char c) { return ReadChar(text, pos, c); };
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '\'' || c == '"') {
            const size_t end = pattern.find(c, i + 1);
            const size_t stop = end == std::string_view::npos ? pattern.size() : end;
            for (char l : pattern.substr(i + 1, stop - i - 1))
                if (!literal(l)) return false;
            i = stop + 1;
            continue;
        }
        if (c == '\\' && i + 1 < pattern.size()) {
            if (!literal(pattern[i + 1])) return false;
            i += 2;
            continue;
        }
        if (!IsTokenLetter(c)) {
            // ".FFF" may vanish entirely when the fraction is zero, so the point is optional there.
            const bool optionalPoint = c == '.' && i + 1 < pattern.size() && pattern[i + 1] == 'F';
            // literal(c) runs first, so a point that is present is consumed even when it is
            // optional.
            if (!literal(c) && !optionalPoint) return false;
            ++i;
            continue;
        }
        const size_t n = RunLength(pattern, i);
        const int minDigits = n >= 2 ? 2 : 1;
        bool ok = true;
        switch (c) {
            // Four or more letters need exactly four digits; shorter runs take one to four.
            case 'y': ok = n >= 4 ? ReadNumber(text, pos, 4, 4, year) : ReadNumber(text, pos, 1, 4, year); break;
            case 'M': ok = ReadNumber(text, pos, minDigits, 2, month); break;
            case 'd': ok = ReadNumber(text, pos, minDigits, 2, day); break;
            case 'H': ok = ReadNumber(text, pos, minDigits, 2, hour); break;
            case 'm': ok = ReadNumber(text, pos, minDigits, 2, minute); break;
            case 's': ok = ReadNumber(text, pos, minDigits, 2, second); break;
            // 'f' needs exactly as many digits as letters, while 'F' accepts any number up to
            // that, even none.
            case 'f': ok = ReadFraction(text, pos, static_cast<int>(n), n, fraction); break;
            case 'F': ok = ReadFraction(text, pos, 0, n, fraction); break;
            // A zone may be absent: the result is then Unspecified rather than UTC.
            case 'K': zoned = ReadZone(text, pos, offset); break;
        }
        if (!ok) return false;
        i += n;
    }
    if (pos != text.size()) return false;
    int64_t ticks = 0;
    if (!TryMakeTicks(year, month, day, hour, minute, second, fraction, ticks)) return false;
    if (zoned) return ApplyOffset(ticks, offset, out);
    out = DateTime(ticks, DateTimeKind::Unspecified);
    return true;
}

}  // namespace Engine
