#pragma once
// A picture for an image: a texture and the part of it to show (pixels, from the bottom-left).
#include <glm/vec4.hpp>

#include <string>

namespace Engine {
class Texture;
}

namespace Engine::UI {

struct Sprite {
    Texture* texture = nullptr;
    /// x, y, width, height in texture pixels from the bottom-left corner.
    glm::vec4 rect{0.0f};
    std::string name;

    bool valid() const { return texture != nullptr && rect.z > 0 && rect.w > 0; }
    /// The whole texture of that picture; an invalid sprite (error logged once) when it can't be read.
    /// Pictures are named without extension ("icons/soft_money") and live in pictures/<name>.png
    /// (assets or generated files); a name with an extension is taken as a file path.
    static Sprite Load(const std::string& name);
    static std::string PathOf(const std::string& name);
    /// The texture coordinates of the top-left and bottom-right corners.
    glm::vec4 TopLeftBottomRightUV() const;
};

}  // namespace Engine::UI
