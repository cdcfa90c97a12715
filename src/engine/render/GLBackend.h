#pragma once
// Draws the frame with OpenGL 3.3 core: a depth pass into the shadow map, the sky gradient, then the
// batches as instanced draws whose per-instance records come from a texture buffer.
#include <memory>

#include "engine/render/RenderBackend.h"

namespace Engine {

class GLBackend final : public RenderBackend {
public:
    /// Needs a current GL context; null with an error logged when the context is too old.
    static std::unique_ptr<GLBackend> Create();
    ~GLBackend() override;

    bool isHeadless() const override { return false; }
    void BeginFrame(const glm::ivec2& screen, const FrameLighting& lighting) override;
    void DrawPass(const RenderPass& pass) override;
    void EndFrame() override;
    bool ReadPixels(Image& out) override;

    struct State;

private:
    GLBackend();
    std::unique_ptr<State> s_;
};

}  // namespace Engine
