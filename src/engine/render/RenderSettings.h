#pragma once
// Scene-wide look: the sky gradient drawn behind "Skybox" cameras and the ambient light.
// `RenderEnvironment` sets these from scene data when it is enabled.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine {

struct RenderSettings {
    glm::vec4 skyTop{0.30f, 0.55f, 0.95f, 1.0f};
    glm::vec4 skyHorizon{0.78f, 0.89f, 1.0f, 1.0f};
    glm::vec4 skyBottom{0.52f, 0.58f, 0.68f, 1.0f};
    glm::vec4 ambientLight{0.42f, 0.45f, 0.52f, 1.0f};

    static RenderSettings& Current();
    static void Reset() { Current() = RenderSettings{}; }
    /// The sky's colour looking along `direction` (the shader computes the same).
    glm::vec3 SkyColor(const glm::vec3& direction) const;
};

class RenderEnvironment final : public Component {
public:
    KERFUZZ_COMPONENT_TYPE(RenderEnvironment)
    RenderSettings settings;
    void OnEnable() override { RenderSettings::Current() = settings; }
    void Read(ComponentReader& r) override;
};

}  // namespace Engine
