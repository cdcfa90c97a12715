/*
 * Turns a camera's settings and transform into a pixel viewport, view and projection matrices, and
 * conversions between world and screen points. Nothing is cached: pixelRect() reads the current
 * screen size, aspect() feeds it to projectionMatrix(), and both conversions multiply that by
 * worldToCameraMatrix(). Enabling and disabling a camera adds it to and takes it from the Renderer
 * list that main() searches.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/Renderer.h"

namespace Engine {

KERFUZZ_COMPONENT(Camera);

Camera* Camera::main() {
    const auto& cams = Renderer::Get().cameras();
    for (Camera* c : cams)
        if (c->gameObject().CompareTag("MainCamera")) return c;
    return cams.empty() ? nullptr : cams.front();
}

glm::ivec4 Camera::pixelRect() const {
    const glm::vec2 screen(Renderer::Get().screenWidth(), Renderer::Get().screenHeight());
    const glm::vec4 r = glm::clamp(rect, glm::vec4(0.0f), glm::vec4(1.0f));
    // Adding 0.5 before the cast rounds to the nearest pixel: x = 0.5 on a 1365 pixel wide screen
    // gives 682.5 + 0.5 = 683.
    return {static_cast<int>(r.x * screen.x + 0.5f), static_cast<int>(r.y * screen.y + 0.5f),
            static_cast<int>(r.z * screen.x + 0.5f), static_cast<int>(r.w * screen.y + 0.5f)};
}

float Camera::aspect() const {
    const glm::ivec4 r = pixelRect();
    // A viewport of zero height would divide by zero, so it counts as square.
    return r.w > 0 ? static_cast<float>(r.z) / static_cast<float>(r.w) : 1.0f;
}

glm::mat4 Camera::projectionMatrix() const {
    return glm::perspective(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

glm::mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    const glm::vec3 p = t.position();
    return glm::lookAt(p, p + t.forward(), t.up());
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec4 clip = projectionMatrix() * worldToCameraMatrix() * glm::vec4(world, 1.0f);
    const glm::ivec4 r = pixelRect();
    // For a perspective projection clip.w is the distance along the view direction; near zero the
    // divide below would blow up. Points behind the camera come out with a negative z.
    if (std::abs(clip.w) < 1e-6f) return {0, 0, 0};
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return {static_cast<float>(r.x) + (ndc.x * 0.5f + 0.5f) * static_cast<float>(r.z),
            static_cast<float>(r.y) + (ndc.y * 0.5f + 0.5f) * static_cast<float>(r.w), clip.w};
}

Ray Camera::ScreenPointToRay(const glm::vec2& pixel) const {
    const glm::ivec4 r = pixelRect();
    const glm::vec2 ndc((pixel.x - static_cast<float>(r.x)) / static_cast<float>(std::max(r.z, 1)) * 2.0f - 1.0f,
                        (pixel.y - static_cast<float>(r.y)) / static_cast<float>(std::max(r.w, 1)) * 2.0f - 1.0f);
    const glm::mat4 inv = glm::inverse(projectionMatrix() * worldToCameraMatrix());
    glm::vec4 nearP = inv * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farP = inv * glm::vec4(ndc, 1.0f, 1.0f);
    nearP /= nearP.w;
    farP /= farP.w;
    // The ray starts on the near plane, not at the camera's position.
    return {glm::vec3(nearP), glm::normalize(glm::vec3(farP - nearP))};
}

void Camera::OnEnable() { Renderer::Get().Register(this); }
void Camera::OnDisable() { Renderer::Get().Unregister(this); }

void Camera::Read(ComponentReader& r) {
    r.Field("fieldOfView", fieldOfView);
    r.Field("nearClipPlane", nearClipPlane);
    r.Field("farClipPlane", farClipPlane);
    int flags = static_cast<int>(clearFlags);
    if (r.Field("clearFlags", flags)) {
        // An out-of-range number is reported and leaves clearFlags as it was.
        if (flags >= 1 && flags <= 4)
            clearFlags = static_cast<CameraClearFlags>(flags);
        else
            r.FieldError("clearFlags", "must be 1 (Skybox), 2 (SolidColor), 3 (Depth) or 4 (Nothing)");
    }
    r.Field("backgroundColor", backgroundColor);
    r.Field("depth", depth);
    r.Field("rect", rect);
    r.Field("cullingMask", cullingMask);
}

}  // namespace Engine
