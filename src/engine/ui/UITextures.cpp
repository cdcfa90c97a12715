/*
 * Gives draw lists an id for a texture and keeps the GL copies behind it. Handle looks the texture
 * up by address, uploads it when there is no copy or its version has moved on, and otherwise
 * returns the stored name. EnableUploads switches between this and plain pointers as ids.
 */
#include "engine/ui/UITextures.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <unordered_map>
#include <utility>

#include "engine/render/Texture.h"

namespace Engine::UI {

namespace {
struct Uploaded {
    GLuint name = 0;
    uint32_t version = 0;
};
struct State {
    bool uploads = false;
    std::unordered_map<const Texture*, Uploaded> textures;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

ImTextureID UITextures::Handle(Texture* texture) {
    auto& s = S();
    if (!texture) return nullptr;
    // Formats other than RGBA8 also keep the pointer as their id and are not uploaded.
    if (!s.uploads || texture->format() != TextureFormat::RGBA8) return texture;
    Uploaded& u = s.textures[texture];
    if (u.name && u.version == texture->version()) return reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(u.name));
    // A changed texture reuses its GL name, so ids already handed out for it stay valid.
    if (!u.name) glGenTextures(1, &u.name);
    glBindTexture(GL_TEXTURE_2D, u.name);
    const GLint filter = texture->filterMode() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 std::as_const(*texture).bytes().data());
    texture->ReleasePixels();  // a picture from a file is read again if it is ever needed
    // Read after the release, so the version left by ReleasePixels is the one compared next time.
    u.version = texture->version();
    return reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(u.name));
}

void UITextures::EnableUploads(bool on) {
    auto& s = S();
    // glDeleteTextures needs the GL context to be current still.
    if (!on)
        for (auto& [texture, u] : s.textures)
            if (u.name) glDeleteTextures(1, &u.name);
    if (!on) s.textures.clear();
    s.uploads = on;
}

}  // namespace Engine::UI
