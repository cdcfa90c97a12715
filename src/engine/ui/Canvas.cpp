/*
 * Computes canvas scale and keeps the shared list of enabled canvases. OnEnable adds a canvas,
 * OnDisable and the destructor remove it, and All sorts the list in place for its readers.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

KERFUZZ_COMPONENT(Canvas);

namespace {
std::vector<Canvas*>& Enabled() {
    static std::vector<Canvas*> list;
    return list;
}
}  // namespace

float Canvas::ScaleFactorFor(glm::vec2 screen) const {
    if (scaleMode == ScaleMode::ConstantPixelSize) return std::max(0.0001f, constantScaleFactor);
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    // Blending logarithms treats doubling and halving evenly: 3840x1080 against 1920x1080 gives w
    // = 1, h = 0, and at match 0.5 a scale of 2^0.5, about 1.41.
    const float w = std::log2(screen.x / referenceResolution.x);
    const float h = std::log2(screen.y / referenceResolution.y);
    const float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(w + (h - w) * t);
}

// The result refers to the live list, so enabling or disabling a canvas while iterating over it
// invalidates the iteration.
const std::vector<Canvas*>& Canvas::All() {
    // Sorted on reading, so a sorting order changed while enabled still counts.
    auto& list = Enabled();
    std::stable_sort(list.begin(), list.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return list;
}

void Canvas::Awake() { RectTransform::Of(gameObject()); }

void Canvas::OnEnable() {
    // Erasing first prevents duplicates and puts a re-enabled canvas last among equal sorting
    // orders.
    std::erase(Enabled(), this);
    Enabled().push_back(this);
}

void Canvas::OnDisable() { std::erase(Enabled(), this); }
Canvas::~Canvas() { std::erase(Enabled(), this); }

void Canvas::Read(ComponentReader& r) {
    r.Field("sortingOrder", sortingOrder);
    int mode = static_cast<int>(scaleMode);
    if (r.Field("scaleMode", mode)) scaleMode = mode == 0 ? ScaleMode::ConstantPixelSize : ScaleMode::ScaleWithScreenSize;
    r.Field("referenceResolution", referenceResolution);
    r.Field("matchWidthOrHeight", matchWidthOrHeight);
    r.Field("constantScaleFactor", constantScaleFactor);
}

}  // namespace Engine::UI
