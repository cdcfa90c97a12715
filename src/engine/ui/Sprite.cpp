#include "engine/ui/Sprite.h"

#include "engine/render/Texture.h"

namespace Engine::UI {

std::string Sprite::PathOf(const std::string& name) {
    // A bare picture name lives in the pictures folder; a name with an extension is a file path.
    const auto slash = name.find_last_of('/');
    const bool hasExtension = name.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
    return hasExtension ? name : "pictures/" + name + ".png";
}

Sprite Sprite::Load(const std::string& name) {
    Sprite s;
    if (name.empty()) return s;  // no picture asked for
    s.name = name;
    s.texture = Textures::Get(PathOf(name));
    if (s.texture) s.rect = {0, 0, static_cast<float>(s.texture->width()), static_cast<float>(s.texture->height())};
    return s;
}

glm::vec4 Sprite::TopLeftBottomRightUV() const {
    if (!valid()) return {0, 0, 1, 1};
    const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    // Texture rows start at the bottom, so the sprite's top edge has the larger v.
    return {rect.x / w, (rect.y + rect.w) / h, (rect.x + rect.z) / w, rect.y / h};
}

}  // namespace Engine::UI
