#pragma once
// The root of a UI drawn over the screen. Its rectangle is the whole screen; its scale turns canvas
// units into pixels: constant, or (ScaleWithScreenSize) from how the screen compares with the reference
// resolution, matching width (0) or height (1) or between. Canvases draw in ascending sortingOrder.
#include <glm/vec2.hpp>

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine::UI {

class Canvas final : public Component {
public:
    KERFUZZ_COMPONENT_TYPE(Canvas)

    enum class ScaleMode : int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

    int sortingOrder = 0;
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution{1920.0f, 1080.0f};
    /// 0: scale by width, 1: by height, in between: blended (logarithmically).
    float matchWidthOrHeight = 0.5f;
    /// ConstantPixelSize: pixels per canvas unit.
    float constantScaleFactor = 1.0f;

    /// Pixels per canvas unit for a screen of `screenSize` pixels.
    float ScaleFactorFor(glm::vec2 screenSize) const;
    /// As of the last layout.
    float scaleFactor() const { return scaleFactor_; }

    /// Enabled canvases in drawing order (ascending sortingOrder, then enabling order); nested ones included.
    static const std::vector<Canvas*>& All();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    ~Canvas() override;
    void Read(ComponentReader& r) override;

private:
    friend class LayoutPass;
    float scaleFactor_ = 1;
};

}  // namespace Engine::UI
