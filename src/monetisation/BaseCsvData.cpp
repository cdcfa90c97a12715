/*
 * Turns sheet text into numbers and logs what could not be read. Both Convert overloads share
 * ConvertNumber, which on failure leaves the output untouched and fills in the error text, so
 * FillField can log it and keep the field's initial value.
 */
#include "monetisation/BaseCsvData.h"

#include "engine/core/Log.h"

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

template <class T>
bool ConvertNumber(std::string_view text, T& out, std::string& error) {
    std::string_view s = Trim(text);
    // from_chars does not accept a leading plus sign.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    T value{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Requiring the parse to reach the end rejects partial numbers: "3.5" read as an integer stops
    // at the point and fails. A too large number still ends at its last digit, so it passes on to
    // the range check.
    if (s.empty() || ec == std::errc::invalid_argument || end != s.data() + s.size()) {
        error = "Input string '" + std::string(text) + "' was not in a correct format.";
        return false;
    }
    if (ec == std::errc::result_out_of_range) {
        error = "Value '" + std::string(text) + "' was either too large or too small.";
        return false;
    }
    if constexpr (std::is_floating_point_v<T>) {
        // from_chars reads "inf" and "nan" as valid floats; they are refused here.
        if (!std::isfinite(value)) {
            error = "Value '" + std::string(text) + "' is not a finite number.";
            return false;
        }
    }
    out = value;
    return true;
}

}  // namespace

bool BaseCsvData::Convert(std::string_view text, int32_t& out, std::string& error) { return ConvertNumber(text, out, error); }
bool BaseCsvData::Convert(std::string_view text, float& out, std::string& error) { return ConvertNumber(text, out, error); }

void BaseCsvData::LogMissing(const std::string& key, const char* field) {
    Engine::Log::Error("Cant find '{0}' key for field '{1}'", key, field);
}

void BaseCsvData::LogUnparsed(const std::string& error, const char* field, const std::string& key,
                              const std::string& value, const char* type) {
    Engine::Log::Error("{0}", error);
    Engine::Log::Error("Cant parse field '{0}' with key '{1}' value of '{2}' to type '{3}'", field, key, value, type);
}

void BaseCsvData::LogOutOfRange(const char* field, const std::string& key, const std::string& value) {
    Engine::Log::Error("Field '{0}' with key '{1}': value '{2}' is out of range; the offline value stays", field, key,
                       value);
}
