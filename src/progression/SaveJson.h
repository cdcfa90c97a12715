#pragma once
// How save records map to JSON. Each record (and each record nested in one) lists its stored
// members once, in order, with their JSON names:
//
//   static constexpr auto SaveFields() {
//       return std::tuple{Save::Field("_softMoney", &EconomySaveData::_softMoney), ...};
//   }
//
// Writing emits exactly those members in that order. Reading starts from the record's defaults,
// ignores members the record lacks, keeps the default of a missing member, and throws
// SaveFormatError for a member of the wrong kind, so the caller can keep the old record whole.
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "engine/core/DateTime.h"

namespace Kerfuzz::Save {

/// JSON value that keeps members in insertion order (the order records and documents are written in).
using SaveJsonValue = nlohmann::ordered_json;
/// JSON value records are read from. Reading needs no order, and a tree map stays fast for objects
/// with very many members, where the ordered one is quadratic.
using SaveJsonInput = nlohmann::json;

/// One stored member of a record: its JSON name and the data member it maps to.
template <class Owner, class V>
struct SaveField {
    const char* name;
    V Owner::*member;
};

template <class Owner, class V>
constexpr SaveField<Owner, V> Field(const char* name, V Owner::*member) {
    return {name, member};
}

/// A type stored as a JSON object of its SaveFields().
template <class T>
concept SaveRecordFields = requires { T::SaveFields(); };

/// A stored member that can't be read as the member's type; the text names the member's path.
class SaveFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace SaveJson {

using Json = SaveJsonValue;
using In = SaveJsonInput;

/// The indented text form shared by records and documents.
inline std::string Dump(const Json& value) {
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

template <class AnyJson>
[[noreturn]] void Fail(const AnyJson& value, const char* type, const std::string& path) {
    std::string shown = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
    throw SaveFormatError(fmt::format("Error converting value {0} to type '{1}'. Path '{2}'.", shown, type, path));
}

inline std::string Child(const std::string& path, const char* name) { return path.empty() ? name : path + "." + name; }

// Every overload is declared before any template uses it: the standard types carry no ADL link to
// this namespace, so later declarations would not be seen from inside the templates.
inline void Write(Json& out, bool value);
inline void Write(Json& out, int32_t value);
inline void Write(Json& out, double value);
inline void Write(Json& out, const std::string& value);
inline void Write(Json& out, const Engine::DateTime& value);
template <class V> void Write(Json& out, const std::optional<V>& value);
template <class V> void Write(Json& out, const std::vector<V>& value);
template <class V> void Write(Json& out, const std::map<std::string, V>& value);
template <SaveRecordFields T> void Write(Json& out, const T& value);

inline void Read(const In& in, bool& value, const std::string& path);
inline void Read(const In& in, int32_t& value, const std::string& path);
inline void Read(const In& in, double& value, const std::string& path);
inline void Read(const In& in, std::string& value, const std::string& path);
inline void Read(const In& in, Engine::DateTime& value, const std::string& path);
template <class V> void Read(const In& in, std::optional<V>& value, const std::string& path);
template <class V> void Read(const In& in, std::vector<V>& value, const std::string& path);
template <class V> void Read(const In& in, std::map<std::string, V>& value, const std::string& path);
template <SaveRecordFields T> void Read(const In& in, T& value, const std::string& path);

inline void Write(Json& out, bool value) { out = value; }
inline void Write(Json& out, int32_t value) { out = value; }
inline void Write(Json& out, double value) { out = value; }
inline void Write(Json& out, const std::string& value) { out = value; }
inline void Write(Json& out, const Engine::DateTime& value) { out = value.ToIsoString(); }

template <class V>
void Write(Json& out, const std::optional<V>& value) {
    if (value) Write(out, *value);
    else out = nullptr;
}

template <class V>
void Write(Json& out, const std::vector<V>& value) {
    out = Json::array();
    for (const V& item : value) Write(out.emplace_back(), item);
}

template <class V>
void Write(Json& out, const std::map<std::string, V>& value) {
    out = Json::object();
    // The map's keys are unique already: append instead of the ordered object's linear look-up.
    auto& members = out.get_ref<Json::object_t&>();
    members.reserve(value.size());
    for (const auto& [key, item] : value) {
        members.Json::object_t::Container::emplace_back(key, Json());
        Write(members.back().second, item);
    }
}

template <SaveRecordFields T>
void Write(Json& out, const T& value) {
    out = Json::object();
    std::apply([&](const auto&... field) { (Write(out[field.name], value.*(field.member)), ...); }, T::SaveFields());
}

inline void Read(const In& in, bool& value, const std::string& path) {
    if (!in.is_boolean()) Fail(in, "Boolean", path);
    value = in.get<bool>();
}

inline void Read(const In& in, int32_t& value, const std::string& path) {
    constexpr auto lo = std::numeric_limits<int32_t>::min();
    constexpr auto hi = std::numeric_limits<int32_t>::max();
    if (in.is_number_unsigned()) {
        if (in.get<uint64_t>() > static_cast<uint64_t>(hi)) Fail(in, "Int32", path);
        value = static_cast<int32_t>(in.get<uint64_t>());
    } else if (in.is_number_integer()) {
        const int64_t v = in.get<int64_t>();
        if (v < lo || v > hi) Fail(in, "Int32", path);
        value = static_cast<int32_t>(v);
    } else if (in.is_number_float()) {
        // Another writer may store whole numbers as 5.0; a fraction is not an integer.
        const double v = in.get<double>();
        if (v != std::floor(v) || v < lo || v > hi) Fail(in, "Int32", path);
        value = static_cast<int32_t>(v);
    } else {
        Fail(in, "Int32", path);
    }
}

inline void Read(const In& in, double& value, const std::string& path) {
    if (!in.is_number()) Fail(in, "Double", path);
    value = in.get<double>();
}

inline void Read(const In& in, std::string& value, const std::string& path) {
    if (in.is_null()) value.clear();
    else if (in.is_string()) value = in.get_ref<const std::string&>();
    else Fail(in, "String", path);
}

inline void Read(const In& in, Engine::DateTime& value, const std::string& path) {
    if (!in.is_string() || !Engine::DateTime::TryParseIso(in.get_ref<const std::string&>(), value))
        Fail(in, "DateTime", path);
}

template <class V>
void Read(const In& in, std::optional<V>& value, const std::string& path) {
    if (in.is_null()) {
        value.reset();
        return;
    }
    V item{};
    Read(in, item, path);
    value = std::move(item);
}

template <class V>
void Read(const In& in, std::vector<V>& value, const std::string& path) {
    value.clear();
    if (in.is_null()) return;
    if (!in.is_array()) Fail(in, "List", path);
    value.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        V item{};
        Read(in[i], item, path + "[" + std::to_string(i) + "]");
        value.push_back(std::move(item));
    }
}

template <class V>
void Read(const In& in, std::map<std::string, V>& value, const std::string& path) {
    value.clear();
    if (in.is_null()) return;
    if (!in.is_object()) Fail(in, "Dictionary", path);
    for (const auto& [key, item] : in.items()) {
        V read{};
        Read(item, read, Child(path, key.c_str()));
        value[key] = std::move(read);
    }
}

template <SaveRecordFields T>
void Read(const In& in, T& value, const std::string& path) {
    if (in.is_null()) return;
    if (!in.is_object()) Fail(in, "Object", path);
    std::apply(
        [&](const auto&... field) {
            (..., [&] {
                if (const auto it = in.find(field.name); it != in.end()) Read(*it, value.*(field.member), Child(path, field.name));
            }());
        },
        T::SaveFields());
}

}  // namespace SaveJson
}  // namespace Kerfuzz::Save
