#pragma once
// Clip playback requests by name. The game's characters play baked vertex textures instead, so this
// component only keeps which clip was asked for, with its cross-fade; it moves no vertices.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine {

class Animation final : public Component {
public:
    KERFUZZ_COMPONENT_TYPE(Animation)

    /// Fades to `clip` over `fadeLength` seconds of game time, reaching `targetWeight`.
    void CrossFade(const std::string& clip, float fadeLength = 0.3f, float targetWeight = 1.0f);
    const std::string& clip() const { return clip_; }
    float fadeLength() const { return fadeLength_; }
    float targetWeight() const { return targetWeight_; }
    float fadeStartTime() const { return fadeStart_; }

private:
    std::string clip_;
    float fadeLength_ = 0;
    float targetWeight_ = 1;
    float fadeStart_ = 0;
};

}  // namespace Engine
