#pragma once
// A curve of keyframes joined by cubic Hermite segments, as level data tunes difficulty with it.
// Each key has a time, a value and the slopes going in and out of it; before the first key and after
// the last the curve holds that key's value (clamped ends). Scene data:
//   {"keys": [{"time": 0, "value": 20, "inTangent": 0, "outTangent": -0.25}, ...]}
// or the short form "keys": [[time, value, inTangent, outTangent], ...] (tangents default to 0).
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace Engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   ///< slope arriving at the key (value per unit of time)
    float outTangent = 0.0f;  ///< slope leaving the key
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    /// Keys in any order; they are kept sorted by time (later duplicates of a time replace earlier ones).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    /// The curve's value at `time`; 0 for a curve without keys.
    float Evaluate(float time) const;
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    /// Adds a key (replacing one at the same time).
    void AddKey(const Keyframe& key);

    /// Reads either form above; false (with `error` set, the curve unchanged) on a malformed entry or a
    /// time that is not finite.
    bool FromJson(const nlohmann::json& j, std::string& error);

private:
    std::vector<Keyframe> keys_;
};

}  // namespace Engine
