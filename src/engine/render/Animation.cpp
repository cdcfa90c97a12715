/*
 * Stores the latest cross-fade request with its start in game time; a newer call replaces it.
 */
#include "engine/render/Animation.h"

#include "engine/core/Time.h"

namespace Engine {

KERFUZZ_COMPONENT(Animation);

void Animation::CrossFade(const std::string& clip, float fadeLength, float targetWeight) {
    clip_ = clip;
    fadeLength_ = fadeLength;
    targetWeight_ = targetWeight;
    fadeStart_ = Time::time();
}

}  // namespace Engine
