#pragma once
// A texture atlas of skins: its picture and the rectangle of each skin in it (x, y, width, height,
// normalised, origin at the bottom left). Written by the tools as <name>.json beside <name>.png.
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class Texture;
}

namespace Kerfuzz::Character {

class AtlasPacker {
public:
    int atlasSize = 0;
    std::vector<glm::vec4> rects;
    /// Skin names in rectangle order (the tools write them; they name the shared skin assets).
    std::vector<std::string> names;

    Engine::Texture* Atlas() const { return atlas; }
    Engine::Texture* atlas = nullptr;

    /// "characters/BodyAtlas" reads characters/BodyAtlas.json; loaded once; null with an error when missing.
    static AtlasPacker* Load(std::string_view name);
};

}  // namespace Kerfuzz::Character
