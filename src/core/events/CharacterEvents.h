#pragma once
// Events about characters (namespace Kerfuzz::Character).
#include <glm/vec3.hpp>
#include <string>

namespace Kerfuzz::Character {

/// Dress the menu character in a skin.
struct ChangePlayerSkin {
    std::string SkinId;
};
/// Stuns the characters within `Radius` of `Position`.
struct StunCharacters {
    glm::vec3 Position{0.0f};  ///< world position
    float Radius = 0.0f;       ///< metres
};

}  // namespace Kerfuzz::Character
