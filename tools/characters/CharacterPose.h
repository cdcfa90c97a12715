#pragma once
// The handful of joints the procedural character has, and one pose of them. Angles in degrees,
// applied as Engine::Euler does; the character stands on the origin facing +Z.
#include <glm/glm.hpp>

namespace KerfuzzTools {

struct CharacterPose {
    glm::vec3 rootOffset{0.0f};  ///< the whole character (hops, bobbing)
    glm::vec3 root{0.0f};        ///< turn of the whole character about its feet
    glm::vec3 body{0.0f};        ///< lean of the bean about the hips: x forward, z sideways, y twist
    float squash = 1.0f;         ///< body height factor, width follows to keep the volume
    glm::vec3 armL{0.0f};        ///< shoulder of the arm on +X: x < 0 swings forward, z > 0 lifts it outwards
    glm::vec3 armR{0.0f};        ///< shoulder of the arm on -X: z < 0 lifts it outwards
    glm::vec3 legL{0.0f};        ///< hip of the leg on +X: x < 0 swings forward
    glm::vec3 legR{0.0f};
    glm::vec2 faceScale{1.0f};   ///< expression: face stretched (x, y) about its centre
};

/// Joint by joint linear blend (w = 0 gives a, 1 gives b).
inline CharacterPose Mix(const CharacterPose& a, const CharacterPose& b, float w) {
    CharacterPose p;
    p.rootOffset = glm::mix(a.rootOffset, b.rootOffset, w);
    p.root = glm::mix(a.root, b.root, w);
    p.body = glm::mix(a.body, b.body, w);
    p.squash = glm::mix(a.squash, b.squash, w);
    p.armL = glm::mix(a.armL, b.armL, w);
    p.armR = glm::mix(a.armR, b.armR, w);
    p.legL = glm::mix(a.legL, b.legL, w);
    p.legR = glm::mix(a.legR, b.legR, w);
    p.faceScale = glm::mix(a.faceScale, b.faceScale, w);
    return p;
}

}  // namespace KerfuzzTools
