/*
 * Stores a duration as one signed 64-bit tick count, on which arithmetic and comparison work
 * directly. Whole parts are summed into ticks by the constructors, while fractional amounts pass
 * through FromUnits, which rounds and checks the range. Reading goes the other way, either as
 * whole components or as the full span in one unit.
 */
#pragma once
// A signed duration in 100-nanosecond ticks, the unit DateTime counts in.
#include <compare>
#include <cstdint>

namespace Engine {

class TimeSpan {
public:
    static constexpr int64_t TicksPerMillisecond = 10'000;
    static constexpr int64_t TicksPerSecond = TicksPerMillisecond * 1000;
    static constexpr int64_t TicksPerMinute = TicksPerSecond * 60;
    static constexpr int64_t TicksPerHour = TicksPerMinute * 60;
    static constexpr int64_t TicksPerDay = TicksPerHour * 24;

    constexpr TimeSpan() = default;
    /// A span of `ticks` 100-ns units.
    constexpr explicit TimeSpan(int64_t ticks) : ticks_(ticks) {}
    // Parts may exceed their usual range: (0, 90, 0) equals (1, 30, 0). Three arguments start at
    // hours, four or five at days.
    constexpr TimeSpan(int32_t hours, int32_t minutes, int32_t seconds)
        : ticks_(hours * TicksPerHour + minutes * TicksPerMinute + seconds * TicksPerSecond) {}
    constexpr TimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds = 0)
        : ticks_(days * TicksPerDay + hours * TicksPerHour + minutes * TicksPerMinute + seconds * TicksPerSecond +
                 milliseconds * TicksPerMillisecond) {}

    static constexpr TimeSpan Zero() { return TimeSpan(); }
    static constexpr TimeSpan FromTicks(int64_t ticks) { return TimeSpan(ticks); }
    // Fractional amounts round to the nearest tick (a frame's 1/60 s must not drift).
    static TimeSpan FromMilliseconds(double value) { return FromUnits(value, TicksPerMillisecond); }
    // FromSeconds(1.0 / 60) gives 166,667 ticks, rounded from 166,666.67.
    static TimeSpan FromSeconds(double value) { return FromUnits(value, TicksPerSecond); }
    static TimeSpan FromMinutes(double value) { return FromUnits(value, TicksPerMinute); }
    static TimeSpan FromHours(double value) { return FromUnits(value, TicksPerHour); }
    static TimeSpan FromDays(double value) { return FromUnits(value, TicksPerDay); }

    constexpr int64_t Ticks() const { return ticks_; }

    /// Whole components; each takes the sign of the span (-1.5 h gives Hours -1, Minutes -30).
    constexpr int32_t Days() const { return static_cast<int32_t>(ticks_ / TicksPerDay); }
    // Division drops the fraction towards zero and the remainder leaves out whole days: 26.5 hours
    // gives Days 1, Hours 2, Minutes 30.
    constexpr int32_t Hours() const { return static_cast<int32_t>(ticks_ / TicksPerHour % 24); }
    constexpr int32_t Minutes() const { return static_cast<int32_t>(ticks_ / TicksPerMinute % 60); }
    constexpr int32_t Seconds() const { return static_cast<int32_t>(ticks_ / TicksPerSecond % 60); }
    constexpr int32_t Milliseconds() const { return static_cast<int32_t>(ticks_ / TicksPerMillisecond % 1000); }

    // The whole span in one unit, fraction included: 90 minutes has TotalHours 1.5 but Hours 1.
    constexpr double TotalDays() const { return static_cast<double>(ticks_) / TicksPerDay; }
    constexpr double TotalHours() const { return static_cast<double>(ticks_) / TicksPerHour; }
    constexpr double TotalMinutes() const { return static_cast<double>(ticks_) / TicksPerMinute; }
    constexpr double TotalSeconds() const { return static_cast<double>(ticks_) / TicksPerSecond; }
    constexpr double TotalMilliseconds() const { return static_cast<double>(ticks_) / TicksPerMillisecond; }

    constexpr TimeSpan Duration() const { return TimeSpan(ticks_ < 0 ? -ticks_ : ticks_); }
    constexpr TimeSpan Negate() const { return TimeSpan(-ticks_); }
    constexpr TimeSpan Add(TimeSpan other) const { return TimeSpan(ticks_ + other.ticks_); }
    constexpr TimeSpan Subtract(TimeSpan other) const { return TimeSpan(ticks_ - other.ticks_); }

    constexpr TimeSpan operator-() const { return Negate(); }
    constexpr TimeSpan operator+(TimeSpan other) const { return Add(other); }
    constexpr TimeSpan operator-(TimeSpan other) const { return Subtract(other); }
    constexpr TimeSpan& operator+=(TimeSpan other) { ticks_ += other.ticks_; return *this; }
    constexpr TimeSpan& operator-=(TimeSpan other) { ticks_ -= other.ticks_; return *this; }

    constexpr bool operator==(const TimeSpan&) const = default;
    // Orders by signed ticks, so a negative span is less than zero however long it is; compare
    // Duration() to order by length.
    constexpr auto operator<=>(const TimeSpan&) const = default;

private:
    // Halves round away from zero, so 2.5 ticks becomes 3 and -2.5 becomes -3. NaN and values
    // outside the 64-bit range are logged and give zero.
    static TimeSpan FromUnits(double value, int64_t ticksPerUnit);

    int64_t ticks_ = 0;
};

}  // namespace Engine
