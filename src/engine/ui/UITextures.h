#pragma once
// The GPU copies of the textures images show. With a GL context (windowed) each texture is uploaded
// on first use and again when its pixels change; without one the handle is only an identity, so
// draw lists can still be built (headless runs and benchmarks).
#include <imgui.h>

namespace Engine {
class Texture;
}

namespace Engine::UI {

class UITextures {
public:
    /// The draw-list texture id of `texture`.
    static ImTextureID Handle(Texture* texture);
    /// Turns GL uploads on (a current context is needed) or off; off frees what was uploaded.
    static void EnableUploads(bool on);
};

}  // namespace Engine::UI
