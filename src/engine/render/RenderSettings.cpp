/*
 * Holds the one current set of sky and ambient values, computes the sky gradient, and reads a
 * scene's settings.
 */
#include "engine/render/RenderSettings.h"

#include <cmath>

#include "engine/core/SceneLoader.h"

namespace Engine {

KERFUZZ_COMPONENT(RenderEnvironment);

RenderSettings& RenderSettings::Current() {
    static RenderSettings s;
    return s;
}

// `direction` may have any length except zero. Powers below 1 leave the horizon colour quickly: at
// y = 0.5 the mix is already about 0.66 skyTop.
glm::vec3 RenderSettings::SkyColor(const glm::vec3& direction) const {
    const float y = glm::normalize(direction).y;
    if (y >= 0.0f) return glm::mix(glm::vec3(skyHorizon), glm::vec3(skyTop), std::pow(y, 0.6f));
    return glm::mix(glm::vec3(skyHorizon), glm::vec3(skyBottom), std::pow(-y, 0.4f));
}

void RenderEnvironment::Read(ComponentReader& r) {
    r.Field("skyTop", settings.skyTop);
    r.Field("skyHorizon", settings.skyHorizon);
    r.Field("skyBottom", settings.skyBottom);
    r.Field("ambientLight", settings.ambientLight);
}

}  // namespace Engine
