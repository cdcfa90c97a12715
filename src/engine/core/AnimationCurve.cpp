/*
 * Builds a sorted list of keyframes and samples it as a piecewise cubic. The constructor and
 * FromJson both pass their keys through AddKey, which keeps the times distinct and increasing.
 * Evaluate relies on that order for its binary search and for a segment length that is never zero.
 */
#include "engine/core/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace Engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    for (const Keyframe& k : keys) AddKey(k);
}

void AnimationCurve::AddKey(const Keyframe& key) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    // lower_bound stops at the first key that is not earlier than the new one, so a key with an
    // equal time can only sit here. Replacing it keeps two keys from sharing a time.
    if (it != keys_.end() && it->time == key.time)
        *it = key;
    else
        keys_.insert(it, key);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (std::isnan(time) || time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The segment holding `time`: the first key after it and the one before.
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    // The end checks above leave time strictly between the first and last keys, so hi is neither
    // begin() nor end() and hi - 1 exists.
    const Keyframe& b = *hi;
    const Keyframe& a = *(hi - 1);
    const float dt = b.time - a.time;  // > 0: times are distinct and sorted
    const float s = (time - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // Infinite tangents make a step (the value jumps at the key), as editors allow.
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    // Slopes are per unit of time, hence the factor dt. Halfway from (0, 20) with outTangent -0.25
    // to (10, 10) with inTangent 0 this gives 10 - 0.3125 + 5 + 0 = 14.6875.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

bool AnimationCurve::FromJson(const nlohmann::json& j, std::string& error) {
    const nlohmann::json* list = &j;
    if (j.is_object()) {
        auto it = j.find("keys");
        if (it == j.end()) {
            error = "a curve needs \"keys\"";
            return false;
        }
        list = &*it;
    }
    if (!list->is_array()) {
        error = "the curve's keys must be a list";
        return false;
    }
    // Keys gather in a local list, so a bad entry halfway through leaves the current curve as it
    // was.
    std::vector<Keyframe> keys;
    for (const auto& k : *list) {
        Keyframe key;
        try {
            if (k.is_array()) {
                if (k.size() < 2 || k.size() > 4) {
                    error = "a key is [time, value, inTangent, outTangent]";
                    return false;
                }
                key.time = k[0].get<float>();
                key.value = k[1].get<float>();
                if (k.size() > 2) key.inTangent = k[2].get<float>();
                if (k.size() > 3) key.outTangent = k[3].get<float>();
            } else if (k.is_object()) {
                key.time = k.at("time").get<float>();
                key.value = k.at("value").get<float>();
                key.inTangent = k.value("inTangent", 0.0f);
                key.outTangent = k.value("outTangent", 0.0f);
            } else {
                error = "a key must be a list or an object";
                return false;
            }
        } catch (const std::exception& e) {
            error = std::string("bad key: ") + e.what();
            return false;
        }
        // Tangents are not checked here because Evaluate accepts infinite ones as steps.
        if (!std::isfinite(key.time) || !std::isfinite(key.value)) {
            error = "a key's time and value must be finite";
            return false;
        }
        keys.push_back(key);
    }
    *this = AnimationCurve(std::move(keys));
    return true;
}

}  // namespace Engine
