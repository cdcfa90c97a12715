#pragma once
// World gravity as the game reads and writes it; the physics world follows every change.
#include <functional>
#include <glm/glm.hpp>

namespace Engine {

class PhysicsSettings {
public:
    static glm::vec3 gravity() { return gravity_; }
    static void SetGravity(const glm::vec3& g) {
        gravity_ = g;
        if (onGravityChanged_) onGravityChanged_(g);
    }
    /// The physics world registers here to follow the setting.
    static void SetGravityListener(std::function<void(const glm::vec3&)> listener) {
        onGravityChanged_ = std::move(listener);
    }

private:
    static inline glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
    static inline std::function<void(const glm::vec3&)> onGravityChanged_;
};

}  // namespace Engine
