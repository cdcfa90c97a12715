#pragma once
// A perspective camera. Every enabled camera draws each frame, in ascending `depth`, into its
// viewport rectangle of the window; it looks along its transform's forward (+Z).
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine {

enum class CameraClearFlags : int32_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0, 0, 1};
};

class Camera final : public Component {
public:
    KERFUZZ_COMPONENT_TYPE(Camera)

    float fieldOfView = 60.0f;  ///< vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    glm::vec4 backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
    float depth = 0.0f;                     ///< drawing order; higher draws later (on top)
    glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};  ///< normalised viewport: x, y (from the bottom left), width, height
    int cullingMask = -1;                   ///< bit per layer

    /// The camera tagged "MainCamera" that is enabled, else the enabled camera drawn first; null if none.
    static Camera* main();

    /// Viewport in pixels for the current screen: x, y (from the bottom), width, height.
    glm::ivec4 pixelRect() const;
    float aspect() const;
    glm::mat4 projectionMatrix() const;
    glm::mat4 worldToCameraMatrix() const;
    /// Pixels from the bottom-left corner of the screen, z = distance in front of the camera.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    /// Through a pixel (from the bottom left) into the scene.
    Ray ScreenPointToRay(const glm::vec2& pixel) const;

    void OnEnable() override;
    void OnDisable() override;
    void Read(ComponentReader& r) override;
};

}  // namespace Engine
