#pragma once
// Draws the scene: every enabled camera in depth order, each with the directional light's shadow map,
// the sky gradient and the visible renderers in instanced batches; then the overlays (the UI); then
// shows the frame. The same scene code runs headless over a backend that draws nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace Engine {

class Camera;
class Light;
class MeshRenderer;
class Window;

class Renderer {
public:
    static Renderer& Get();

    /// Draw through `backend`; `window` (may be null) is shown after each frame.
    void Attach(std::unique_ptr<RenderBackend> backend, Window* window);
    /// Back to the null backend with no window.
    void Detach();
    RenderBackend& backend() { return *backend_; }
    bool isHeadless() const { return backend_->isHeadless(); }
    Window* window() const { return window_; }

    /// Screen size in pixels: the window's drawable size, or the headless size.
    int screenWidth() const;
    int screenHeight() const;
    void SetHeadlessScreenSize(int width, int height);

    /// Draws every camera and the overlays into the back buffer (nothing is shown yet).
    void DrawFrame();
    /// DrawFrame, then shows it in the window.
    void RenderFrame();

    /// Draws the current state again and reads it back (rows top to bottom). False headless.
    bool Capture(Image& out);
    /// Capture written as a PNG. Logs an error and returns false headless or on a write failure.
    bool SaveScreenshot(const std::string& path);

    /// Called after the 3D scene of every frame and before it is shown: the UI draws here.
    int AddOverlay(std::function<void()> draw);
    void RemoveOverlay(int id);

    struct Stats {
        int passes = 0;
        int batches = 0;        ///< opaque draw calls
        int instances = 0;      ///< renderers drawn
        int shadowBatches = 0;  ///< shadow-map draw calls
        int culled = 0;         ///< renderers outside a camera's view
    };
    const Stats& lastFrameStats() const { return stats_; }

    // Registration by the components while they are enabled.
    void Register(MeshRenderer* r);
    void Unregister(MeshRenderer* r);
    void Register(Camera* c);
    void Unregister(Camera* c);
    void Register(Light* l);
    void Unregister(Light* l);
    /// Enabled cameras in drawing order (ascending depth, then enabling order).
    const std::vector<Camera*>& cameras();
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<MeshRenderer*>& renderers() const { return renderers_; }

    /// Forgets registrations and overlays (tests; the world unregisters its own objects anyway).
    void Reset();

private:
    Renderer();
    void BuildPass(Camera& camera, const Light* light, RenderPass& pass);
    void BuildDrawList(const std::vector<MeshRenderer*>& visible, DrawList& list, bool shadowPass, const glm::vec3& eye);
    /// The light's box for `camera` into pass.shadowViewProjection.
    void PlaceShadowBox(Camera& camera, const Light& light, RenderPass& pass) const;

    std::unique_ptr<RenderBackend> backend_;
    Window* window_ = nullptr;
    glm::ivec2 headlessSize_{1280, 720};
    std::vector<MeshRenderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    struct Overlay {
        int id;
        std::function<void()> draw;
    };
    std::vector<Overlay> overlays_;
    int nextOverlay_ = 1;
    Stats stats_;
    // Scratch reused every frame.
    RenderPass pass_;
    std::vector<MeshRenderer*> visible_;
    std::vector<char> shadowed_;  // per visible_ entry: it reaches into the shadow box
    // Renderers grouped by what they can share a draw with, in registration order within a group.
    // Few groups exist, so finding one is a short scan rather than a sort of every renderer.
    struct Group {
        int queue;
        const ShaderVariant* variant;
        const Material* material;
        const Mesh* mesh;
        const MeshRenderer* own;  // set when the renderer can't share its batch
        bool shadowed;
        float nearest;  // squared distance of the nearest member (opaque groups of the view)
        std::vector<MeshRenderer*> members;
    };
    std::vector<Group> groups_;
    std::vector<size_t> groupOrder_;
    std::vector<std::pair<float, MeshRenderer*>> byDistance_;
};

}  // namespace Engine
