/*
 * Keeps the renderer's list of lights in step with what is enabled: OnEnable registers the light,
 * OnDisable removes it, and main() takes whichever stands first.
 */
#include "engine/render/Light.h"

#include "engine/core/SceneLoader.h"
#include "engine/render/Renderer.h"

namespace Engine {

KERFUZZ_COMPONENT(Light);

Light* Light::main() {
    const auto& lights = Renderer::Get().lights();
    // front() needs at least one entry.
    return lights.empty() ? nullptr : lights.front();
}

void Light::OnEnable() { Renderer::Get().Register(this); }
void Light::OnDisable() { Renderer::Get().Unregister(this); }

void Light::Read(ComponentReader& r) {
    r.Field("color", color);
    r.Field("intensity", intensity);
    r.Field("shadows", shadows);
    r.Field("shadowStrength", shadowStrength);
    r.Field("shadowDistance", shadowDistance);
}

}  // namespace Engine
