#pragma once
// JSON forms of the math types used in scene data and configuration:
// vectors as arrays ([x, y, z]) or objects ({"x":..}); rotations as Euler degrees [x, y, z] or a quaternion [x, y, z, w].
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

namespace Engine::detail {
// A component of a vector: a number a float can hold (1e300 or an integer past float range would be
// infinity and poison every transform it touches).
inline float ReadComponent(const nlohmann::json& j) {
    if (!j.is_number()) throw nlohmann::json::type_error::create(302, std::string("expected a number, found ") + j.type_name(), &j);
    const float v = static_cast<float>(j.get<double>());
    if (!std::isfinite(v)) throw nlohmann::json::type_error::create(302, "number " + j.dump() + " is out of range", &j);
    return v;
}

template <int N>
void ReadVec(const nlohmann::json& j, float* out) {
    static const char* names[] = {"x", "y", "z", "w"};
    if (j.is_array()) {
        if (j.size() != static_cast<size_t>(N)) throw nlohmann::json::type_error::create(302, "expected an array of " + std::to_string(N) + " numbers", &j);
        for (int i = 0; i < N; ++i) out[i] = ReadComponent(j.at(static_cast<size_t>(i)));
    } else if (j.is_object()) {
        for (int i = 0; i < N; ++i)
            if (j.contains(names[i])) out[i] = ReadComponent(j.at(names[i]));
    } else {
        throw nlohmann::json::type_error::create(302, "expected a vector", &j);
    }
}
}  // namespace Engine::detail

namespace nlohmann {
template <>
struct adl_serializer<glm::vec2> {
    static void to_json(json& j, const glm::vec2& v) { j = json::array({v.x, v.y}); }
    static void from_json(const json& j, glm::vec2& v) { Engine::detail::ReadVec<2>(j, &v.x); }
};
template <>
struct adl_serializer<glm::vec3> {
    static void to_json(json& j, const glm::vec3& v) { j = json::array({v.x, v.y, v.z}); }
    static void from_json(const json& j, glm::vec3& v) { Engine::detail::ReadVec<3>(j, &v.x); }
};
template <>
struct adl_serializer<glm::vec4> {
    static void to_json(json& j, const glm::vec4& v) { j = json::array({v.x, v.y, v.z, v.w}); }
    static void from_json(const json& j, glm::vec4& v) { Engine::detail::ReadVec<4>(j, &v.x); }
};
template <>
struct adl_serializer<glm::ivec2> {
    static void to_json(json& j, const glm::ivec2& v) { j = json::array({v.x, v.y}); }
    static void from_json(const json& j, glm::ivec2& v) {
        glm::vec2 f(v);
        Engine::detail::ReadVec<2>(j, &f.x);
        v = glm::ivec2(f);
    }
};
template <>
struct adl_serializer<glm::quat> {
    static void to_json(json& j, const glm::quat& q) { j = json::array({q.x, q.y, q.z, q.w}); }
    static void from_json(const json& j, glm::quat& q);
};
}  // namespace nlohmann
