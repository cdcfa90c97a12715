#pragma once
// What the scene code hands the drawing backend each frame: per camera, the shadow casters and the
// visible renderers already culled, sorted into batches, with their per-instance values packed.
// The GL backend draws them; the null backend (headless) only looks at them.
#include <glm/glm.hpp>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSettings.h"

namespace Engine {

class Mesh;
class Material;
struct ShaderVariant;
class PropertySheet;

/// Renderers sharing mesh, material and variant, drawn with one instanced call.
struct DrawBatch {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    const ShaderVariant* variant = nullptr;
    const PropertySheet* overrides = nullptr;  ///< a lone renderer's block values that are plain uniforms
    int firstInstance = 0;                     ///< in instance records of the variant's stride
    int instanceCount = 0;
    int instanceStride = 4;                    ///< vec4s per record
    int firstVector = 0;                       ///< offset of the first record in the pass's vec4 array
    /// Some instance reaches into the shadow map's box, so its fragments look the map up; the others
    /// are drawn without the lookup (outside the box the map darkens nothing).
    bool shadowed = false;
};

struct DrawList {
    std::vector<DrawBatch> batches;
    std::vector<glm::vec4> instances;  ///< records: object-to-world columns, then instanced properties
    void Clear() {
        batches.clear();
        instances.clear();
    }
};

struct RenderPass {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::mat4 viewProjection{1.0f};
    glm::vec3 cameraPosition{0.0f};
    glm::ivec4 viewport{0};  ///< pixels, from the bottom left
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    glm::vec4 clearColor{0.0f};
    DrawList opaque;

    bool shadows = false;
    glm::mat4 shadowViewProjection{1.0f};
    DrawList shadowCasters;
};

struct FrameLighting {
    glm::vec3 toLight{0.0f, 1.0f, 0.0f};  ///< unit vector pointing at the light
    glm::vec3 lightColor{0.0f};          ///< colour times intensity (black without a light)
    glm::vec3 ambient{0.0f};
    float shadowStrength = 0.0f;
    RenderSettings sky;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual bool isHeadless() const = 0;
    virtual void BeginFrame(const glm::ivec2& screen, const FrameLighting& lighting) = 0;
    virtual void DrawPass(const RenderPass& pass) = 0;
    virtual void EndFrame() = 0;
    /// The default framebuffer as a picture (rows top to bottom); false when there is nothing to read.
    virtual bool ReadPixels(Image& out) = 0;
};

/// Headless: draws nothing and has no pixels.
class NullRenderBackend final : public RenderBackend {
public:
    bool isHeadless() const override { return true; }
    void BeginFrame(const glm::ivec2&, const FrameLighting&) override {}
    void DrawPass(const RenderPass&) override {}
    void EndFrame() override {}
    bool ReadPixels(Image&) override { return false; }
};

}  // namespace Engine
