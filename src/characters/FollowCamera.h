#pragma once
// The level's follow camera: orbits a pivot above its target, follows it with smoothing, zooms between
// limits and moves in front of level geometry that would hide the target. Turned by InputPlayer's look
// vector; zoomed by the mouse wheel.
#include <cstdint>
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine {
class Transform;
}

namespace Kerfuzz::Character {

class InputPlayer;

class FollowCamera final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(FollowCamera)

    /// What to follow (the player's character).
    Engine::Transform* target = nullptr;
    /// Source of the look vector; found in the loaded scenes when not set.
    InputPlayer* inputPlayer = nullptr;
    /// Pivot above the target's origin, in world axes.
    glm::vec3 offset{0, 1.4f, 0};

    /// Turn on every frame, or only while one of the chosen mouse buttons or a touch is held.
    bool rotateAlways = true;
    bool rotateOnLeftButton = false;
    bool rotateOnRightButton = true;
    bool rotateOnMiddleButton = false;
    /// Degrees per look unit.
    float rotationSensitivity = 3.5f;
    /// Pitch limits, degrees (positive looks down).
    float yMinLimit = -20;
    float yMaxLimit = 80;

    float distance = 8;
    float minDistance = 3;
    float maxDistance = 12;
    /// Distance units per wheel notch.
    float zoomSensitivity = 1;
    /// How quickly the distance reaches the wanted one (per second).
    float zoomSpeed = 10;

    /// How quickly the pivot catches up with the target (per second); 0 follows rigidly.
    float followSpeed = 10;

    /// Layers that hide the target; the camera moves in front of them.
    int32_t blockingLayers = ~(1 << 2);
    /// Radius of the sphere swept from the pivot towards the camera.
    float blockingRadius = 0.3f;
    /// Seconds to ease back out once the obstacle is gone (moving in is immediate).
    float blockingSmoothTime = 0.1f;

    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }
    void SetAngles(float yaw, float pitch);
    /// The distance the zoom aims at, within the limits.
    float targetDistance() const { return targetDistance_; }
    void Zoom(float notches);
    /// Distance to the pivot this frame, after obstruction.
    float currentDistance() const { return currentDistance_; }
    /// Puts the camera where it belongs at once (after a teleport, at the start of a level).
    void Snap();

    void Start() override;
    void LateUpdate() override;
    void Read(Engine::ComponentReader& r) override;

private:
    bool RotationAllowed() const;
    /// How far the camera may stand from `pivot` along `back` before level geometry hides the target.
    float Unobstructed(const glm::vec3& pivot, const glm::vec3& back, float wanted) const;
    void Place(float dt, bool snap);

    float yaw_ = 0, pitch_ = 20;
    float targetDistance_ = 8;
    float zoomDistance_ = 8;
    float currentDistance_ = 8;
    float blockVelocity_ = 0;
    glm::vec3 pivot_{0.0f};
    bool placed_ = false;
};

}  // namespace Kerfuzz::Character
