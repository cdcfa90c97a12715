#pragma once
// Reading JSON data files and their fields with errors that name the file, the place and the field.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Log.h"

namespace Engine {

/// Deepest nesting of arrays and objects accepted in any document we read (files, the store, the
/// network): real data stays far below it, and deeper text is a damaged or hostile document.
inline constexpr int kMaxJsonDepth = 256;

/// The one way to turn text into JSON (nlohmann::json or nlohmann::ordered_json). Never throws: a
/// syntax error, a number out of range (`1e309`) or nesting deeper than `maxDepth` returns false with
/// the reason (line and column where the parser knows them) in `error`, and leaves `out` unchanged.
template <class BasicJson>
bool TryParseJson(std::string_view text, BasicJson& out, std::string& error, int maxDepth = kMaxJsonDepth);
extern template bool TryParseJson(std::string_view, nlohmann::json&, std::string&, int);
extern template bool TryParseJson(std::string_view, nlohmann::ordered_json&, std::string&, int);

/// TryParseJson that logs a failure as "<source>: invalid JSON: <reason>" and leaves `out` unchanged.
bool ParseJson(std::string_view text, nlohmann::json& out, std::string_view source);
bool ParseJson(std::string_view text, nlohmann::ordered_json& out, std::string_view source);

/// Reads and parses the file at `path`; a missing or unreadable file or a syntax error is logged with
/// the path (and line and column) and leaves `out` unchanged.
bool ReadJsonFile(const std::filesystem::path& path, nlohmann::json& out);

namespace JsonDetail {

template <typename T>
bool Holds(const nlohmann::json& value) {
    if constexpr (std::is_same_v<T, bool>) return value.is_boolean();
    else if constexpr (std::is_integral_v<T>) {
        if (value.is_number_unsigned())
            return value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<T>::max());
        if (!value.is_number_integer()) return false;
        const int64_t v = value.get<int64_t>();
        return v >= static_cast<int64_t>(std::numeric_limits<T>::min()) &&
               (v < 0 || static_cast<uint64_t>(v) <= static_cast<uint64_t>(std::numeric_limits<T>::max()));
    } else if constexpr (std::is_floating_point_v<T>) {
        // A double too large for a float would arrive as infinity.
        return value.is_number() && std::isfinite(static_cast<T>(value.get<double>()));
    }
    else if constexpr (std::is_same_v<T, std::string>) return value.is_string();
    else if constexpr (std::is_same_v<T, nlohmann::json>) return true;
    else static_assert(!sizeof(T), "GetField supports bool, integers, floating point, std::string and json");
}

template <typename T>
constexpr const char* TypeName() {
    if constexpr (std::is_same_v<T, bool>) return "a boolean";
    else if constexpr (std::is_integral_v<T>) return "an integer in range";
    else if constexpr (std::is_floating_point_v<T>) return "a number in range";
    else if constexpr (std::is_same_v<T, std::string>) return "a string";
    else return "a value";
}

/// "should be <kind>, found <type> <value>" (the value when it is short).
template <typename T>
std::string WrongType(const nlohmann::json& value) {
    std::string found = value.type_name();
    if (std::string text = value.dump(); text.size() <= 40) found += " " + text;
    return std::string("should be ") + TypeName<T>() + ", found " + found;
}

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

/// A list of numbers, booleans, strings or enumerations: checked element by element.
template <class T>
struct IsScalarVector : std::false_type {};
template <class T, class A>
struct IsScalarVector<std::vector<T, A>>
    : std::bool_constant<std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string>> {};

/// Reads `value` as T with the checks of ReadField: numbers, booleans and strings by type and range,
/// enumerations as their integer, lists element by element (no silent truncation of a 2.5 or a 1e40
/// in a list of integers); anything else through nlohmann's from_json. False with the reason in
/// `error` and `out` untouched when it can't.
template <class T>
bool ReadChecked(const nlohmann::json& value, T& out, std::string& error) {
    if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
        if (!Holds<T>(value)) {
            error = WrongType<T>(value);
            return false;
        }
        out = value.get<T>();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        if (!ReadChecked(value, raw, error)) return false;
        out = static_cast<T>(raw);
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!value.is_array()) {
            error = std::string("should be a list, found ") + value.type_name();
            return false;
        }
        T list;
        list.reserve(value.size());
        for (size_t i = 0; i < value.size(); ++i) {
            typename T::value_type element{};
            if (!ReadChecked(value[i], element, error)) {
                error = "element " + std::to_string(i) + " " + error;
                return false;
            }
            list.push_back(std::move(element));
        }
        out = std::move(list);
        return true;
    } else {
        try {
            T read = value.get<T>();
            out = std::move(read);
            return true;
        } catch (const std::exception& e) {
            error = e.what();
            return false;
        }
    }
}

}  // namespace JsonDetail

/// Reads `object[field]` into `value`. A missing field (or a non-object) keeps `value` silently and
/// returns false; a field of the wrong type (or an integer out of range) logs
/// "<source>: field \"<field>\" should be <kind>, found <type> <value>" and keeps `value`.
template <typename T>
bool ReadField(const nlohmann::json& object, std::string_view field, T& value, std::string_view source) {
    if (!object.is_object()) return false;
    const auto it = object.find(field);
    if (it == object.end()) return false;
    if (!JsonDetail::Holds<T>(*it)) {
        Log::Error("{0}: field \"{1}\" {2}", source, field, JsonDetail::WrongType<T>(*it));
        return false;
    }
    value = it->get<T>();
    return true;
}

/// `object[field]` as a T, or `fallback` when it is missing or of the wrong type (logged as above).
template <typename T>
T GetField(const nlohmann::json& object, std::string_view field, T fallback, std::string_view source) {
    ReadField(object, field, fallback, source);
    return fallback;
}

}  // namespace Engine
