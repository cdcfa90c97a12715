/*
 * Keeps a rectangle at the largest size of a given height-to-width ratio that fits a base frame.
 * The size is set on Awake and on enable, then from LateUpdate when the frame differs from the
 * last size seen.
 */
#include "characters/SetPosPreview.h"

#include "engine/core/SceneLoader.h"
#include "engine/ui/RectTransform.h"

namespace Kerfuzz::Character {

KERFUZZ_COMPONENT(SetPosPreview);

glm::vec2 SetPosPreview::Fit(glm::vec2 base, float aspect) {
    // A frame or aspect of no size has no shape to fit: leave the size as the frame's.
    if (!(base.x > 0) || !(base.y > 0) || !(aspect > 0)) return base;
    // A frame taller than the aspect is limited by its width, otherwise by its height: 200 by 100
    // with aspect 1 gives 100 by 100.
    if (base.y / base.x > aspect) return {base.x, base.x * aspect};
    return {base.y / aspect, base.y};
}

void SetPosPreview::Read(Engine::ComponentReader& r) {
    r.Field("Aspect", Aspect);
    r.Ref("BaseRectTransform", BaseRectTransform);
}

void SetPosPreview::Awake() {
    _rectTransform = &Engine::UI::RectTransform::Of(gameObject());
    UpdateSize();
}

void SetPosPreview::OnEnable() { UpdateSize(); }

void SetPosPreview::LateUpdate() {
    if (BaseRectTransform && BaseRectTransform->localSize() != _lastBase) UpdateSize();
}

void SetPosPreview::UpdateSize() {
    if (!BaseRectTransform || !_rectTransform) return;
    const glm::vec2 base = BaseRectTransform->localSize();
    // Recorded before the empty check, so LateUpdate does not retry an empty frame until its size
    // changes.
    _lastBase = base;
    if (!(base.x > 0) || !(base.y > 0) || !(Aspect > 0)) return;
    const glm::vec2 size = Fit(base, Aspect);
    _rectTransform->SetSizeWithCurrentAnchors(Engine::UI::RectTransform::Axis::Horizontal, size.x);
    _rectTransform->SetSizeWithCurrentAnchors(Engine::UI::RectTransform::Axis::Vertical, size.y);
}

}  // namespace Kerfuzz::Character
