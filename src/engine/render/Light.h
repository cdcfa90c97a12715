#pragma once
// The directional light: shines along its transform's forward, optionally casting shadows.
// The first enabled light lights the scene.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine {

class Light final : public Component {
public:
    KERFUZZ_COMPONENT_TYPE(Light)

    glm::vec4 color{1.0f, 0.96f, 0.9f, 1.0f};
    float intensity = 1.0f;
    bool shadows = true;
    float shadowStrength = 0.6f;   ///< 0 = no darkening, 1 = black shadows
    float shadowDistance = 40.0f;  ///< metres from the camera that the shadow map covers

    /// The light that lights the scene, or null.
    static Light* main();

    void OnEnable() override;
    void OnDisable() override;
    void Read(ComponentReader& r) override;
};

}  // namespace Engine
