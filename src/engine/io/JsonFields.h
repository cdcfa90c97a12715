#pragma once
// Reading configuration records field by field, nested records and lists included: a missing field
// keeps the record's default, a field of the wrong type logs one error naming the file and the field
// and also keeps the default, so a slip in one value never throws away the rest of the file.
// Scalars go through Engine::ReadField (Json.h) so every data file reports them the same way.
//
//   void from_json(const nlohmann::json& j, LevelRecord& r) {
//       Engine::JsonReadField(j, "Id", r.Id);
//       Engine::JsonReadField(j, "CharactersPassing", r.CharactersPassing);
//   }
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/Json.h"

namespace Engine {

namespace detail {
struct JsonReadState {
    std::string source;             // file being read, for error lines
    std::vector<std::string> path;  // enclosing field names while reading nested records
    const void* reportedNonObject = nullptr;  // one error per misshapen value, not one per field
};
inline thread_local JsonReadState g_jsonRead;

inline std::string JoinPath(const std::vector<std::string>& path) {
    std::string joined;
    for (const auto& part : path) joined += (joined.empty() ? "" : ".") + part;
    return joined;
}
}  // namespace detail

/// Names the file being read while alive, so field errors inside nested from_json calls can name it.
class JsonSourceScope {
public:
    explicit JsonSourceScope(std::string source)
        : previous_(std::exchange(detail::g_jsonRead.source, std::move(source))) {
        detail::g_jsonRead.reportedNonObject = nullptr;
    }
    ~JsonSourceScope() {
        detail::g_jsonRead.source = std::move(previous_);
        detail::g_jsonRead.reportedNonObject = nullptr;
    }
    JsonSourceScope(const JsonSourceScope&) = delete;
    JsonSourceScope& operator=(const JsonSourceScope&) = delete;
    /// The innermost file being read ("" when none).
    static const std::string& Current() { return detail::g_jsonRead.source; }

private:
    std::string previous_;
};

/// Reads `j[name]` into `field`: numbers, booleans and strings through Engine::ReadField (type and
/// range checked), enumerations as their integer, anything else (records, lists, maps) through
/// nlohmann's from_json. Absent: `field` is left as it is, false. Unreadable: one error naming
/// `source` (default: the current JsonSourceScope), the enclosing fields and the field; `field` is
/// left as it is; false. `j` not an object: one error for `j` (not one per field), false.
template <class T>
bool JsonReadField(const nlohmann::json& j, const char* name, T& field, std::string_view source = {}) {
    std::optional<JsonSourceScope> scope;
    if (!source.empty()) scope.emplace(std::string(source));
    auto& state = detail::g_jsonRead;
    const std::string where = detail::JoinPath(state.path);
    if (!j.is_object()) {
        if (state.reportedNonObject != &j) {
            state.reportedNonObject = &j;
            Log::Error("{0}: {1} should be an object, found {2}; its defaults are kept", state.source,
                       where.empty() ? std::string("the document") : "'" + where + "'", j.type_name());
        }
        return false;
    }
    const std::string origin = where.empty() ? state.source : state.source + " (" + where + ")";

    if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
        return ReadField(j, name, field, origin);
    } else if constexpr (std::is_enum_v<T>) {
        auto raw = static_cast<std::underlying_type_t<T>>(field);
        if (!ReadField(j, name, raw, origin)) return false;
        field = static_cast<T>(raw);
        return true;
    } else if constexpr (JsonDetail::IsScalarVector<T>::value) {
        auto it = j.find(name);
        if (it == j.end()) return false;
        std::string error;
        if (JsonDetail::ReadChecked(*it, field, error)) return true;
        Log::Error("{0}: field \"{1}\" {2}", origin, name, error);
        return false;
    } else {
        auto it = j.find(name);
        if (it == j.end()) return false;
        // Read into a copy so a half-read value never replaces the default.
        T value = field;
        state.path.emplace_back(name);
        try {
            it->get_to(value);
        } catch (const nlohmann::json::exception& e) {
            state.path.pop_back();
            Log::Error("{0}: field \"{1}\" is not valid: {2}", origin, name, e.what());
            return false;
        }
        state.path.pop_back();
        field = std::move(value);
        return true;
    }
}

}  // namespace Engine
