#pragma once
// A surface that carries whatever stands on it (conveyor belts, turntables). Character movement
// adds the velocity a platform gives to the spot a character stands on.
#include <glm/glm.hpp>

class IPlatform {
public:
    virtual ~IPlatform() = default;
    /// Velocity (units per second) the platform gives a body standing at world position `point`.
    virtual glm::vec3 GetPointVelocity(const glm::vec3& point) const = 0;
};
