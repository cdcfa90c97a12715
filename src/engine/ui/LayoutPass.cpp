#include "engine/ui/LayoutPass.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Text.h"

namespace Engine::UI {

namespace {

struct Frame {
    glm::vec2 screen;
    Rect safe;  // y up
    const UIFonts* fonts;
    std::vector<LayoutPass::Drawable> drawables;
};

Frame& F() {
    static Frame f;
    return f;
}

template <class T>
T* Enabled(const GameObject& go) {
    T* c = go.GetComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

glm::vec2 CurrentSize(const RectTransform& rt, glm::vec2 parentSize) {
    return parentSize * (rt.anchorMax - rt.anchorMin) + rt.sizeDelta;
}

/// Children a layout group places, with their wishes.
std::vector<LayoutGroup::Child> LayoutChildren(const GameObject& go, glm::vec2 groupSize, const UIFonts* fonts) {
    std::vector<LayoutGroup::Child> out;
    for (Transform* t : go.transform().children()) {
        GameObject& child = t->gameObject();
        auto* rt = child.GetComponent<RectTransform>();
        if (!child.activeSelf() || !rt) continue;
        const auto* element = Enabled<LayoutElement>(child);
        if (element && element->ignoreLayout) continue;
        LayoutGroup::Child c;
        c.rect = rt;
        c.current = CurrentSize(*rt, groupSize);
        c.preferred = LayoutPass::PreferredSize(*rt, fonts);
        if (element) c.flexible = {std::max(0.0f, element->flexibleWidth), std::max(0.0f, element->flexibleHeight)};
        out.push_back(c);
    }
    return out;
}

Rect ToScreen(const Rect& upRect, float screenHeight) {
    return {upRect.x, screenHeight - (upRect.y + upRect.height), upRect.width, upRect.height};
}

void Visit(GameObject& go, const Rect& parent, glm::vec2 unit, Rect clip, float alpha, bool raycastable);

/// What every laid-out object does once its rectangle (`up`: pixels, y up) is known: group alpha,
/// graphics, clipping, its layout group, then its children.
void Finish(GameObject& go, RectTransform& rt, const Rect& up, glm::vec2 childUnit, Rect clip, float alpha,
            bool raycastable) {
    Frame& f = F();
    if (const auto* group = Enabled<CanvasGroup>(go)) {
        alpha *= group->alpha;
        raycastable = raycastable && group->blocksRaycasts;
    }
    for (Graphic* g : go.GetComponents<Graphic>())
        if (g->enabled()) f.drawables.push_back({g, clip, alpha, raycastable, childUnit.y});
    if (Enabled<RectMask2D>(go)) clip = clip.Intersect(rt.screenRect());
    if (auto* group = Enabled<LayoutGroup>(go)) group->Arrange(LayoutChildren(go, rt.localSize(), f.fonts), rt.localSize());
    for (Transform* t : go.transform().children())
        if (t->gameObject().activeSelf()) Visit(t->gameObject(), up, childUnit, clip, alpha, raycastable);
}

void Visit(GameObject& go, const Rect& parent, glm::vec2 unit, Rect clip, float alpha, bool raycastable) {
    auto* rt = go.GetComponent<RectTransform>();
    if (!rt) return;  // not part of the UI
    Frame& f = F();

    if (Enabled<SafeArea>(go) && parent.width > 0 && parent.height > 0) {
        rt->anchorMin = (f.safe.min() - parent.min()) / parent.size();
        rt->anchorMax = (f.safe.max() - parent.min()) / parent.size();
        rt->sizeDelta = rt->anchoredPosition = {0, 0};
    }
    if (const auto* fitter = Enabled<ContentSizeFitter>(go)) {
        const glm::vec2 preferred = LayoutPass::PreferredSize(*rt, f.fonts);
        const glm::vec2 span = parent.size() / unit * (rt->anchorMax - rt->anchorMin);
        if (fitter->horizontalFit == ContentSizeFitter::FitMode::PreferredSize) rt->sizeDelta.x = preferred.x - span.x;
        if (fitter->verticalFit == ContentSizeFitter::FitMode::PreferredSize) rt->sizeDelta.y = preferred.y - span.y;
    }

    // Placed in the parent (pixels, y up), then scaled about the pivot by the object's own scale.
    const glm::vec2 anchor0 = parent.min() + parent.size() * rt->anchorMin;
    const glm::vec2 anchor1 = parent.min() + parent.size() * rt->anchorMax;
    const glm::vec2 size = (anchor1 - anchor0) + rt->sizeDelta * unit;
    const glm::vec2 pivotAt = anchor0 + (anchor1 - anchor0) * rt->pivot + rt->anchoredPosition * unit;
    const glm::vec3 s3 = go.transform().localScale();
    const glm::vec2 scale{s3.x, s3.y};
    const glm::vec2 scaled = size * scale;
    const glm::vec2 min = pivotAt - scaled * rt->pivot;
    const Rect up{min.x, min.y, scaled.x, scaled.y};
    rt->SetComputed(ToScreen(up, f.screen.y), ToScreen(parent, f.screen.y), unit, size / unit);
    Finish(go, *rt, up, unit * scale, clip, alpha, raycastable);
}

}  // namespace

void LayoutPass::Run(glm::vec2 screen, const Rect& safeArea, const UIFonts* fonts) {
    Frame& f = F();
    f.screen = screen;
    f.safe = {safeArea.x, screen.y - (safeArea.y + safeArea.height), safeArea.width, safeArea.height};
    f.fonts = fonts;
    f.drawables.clear();
    const Rect whole{0, 0, screen.x, screen.y};
    for (Canvas* canvas : Canvas::All()) {
        GameObject& go = canvas->gameObject();
        if (!go.activeInHierarchy()) continue;
        // A canvas inside another one is drawn as part of it.
        if (go.transform().parent() && go.transform().parent()->gameObject().GetComponentInParent<Canvas>()) continue;
        const float k = canvas->ScaleFactorFor(screen);
        canvas->scaleFactor_ = k;
        auto& rt = RectTransform::Of(go);
        rt.SetComputed(whole, whole, {k, k}, screen / k);
        Finish(go, rt, whole, {k, k}, whole, 1, true);
    }
}

const std::vector<LayoutPass::Drawable>& LayoutPass::Drawables() { return F().drawables; }

glm::vec2 LayoutPass::PreferredSize(RectTransform& rt, const UIFonts* fonts) {
    GameObject& go = rt.gameObject();
    const glm::vec2 current = rt.anchorMin == rt.anchorMax ? rt.sizeDelta : rt.localSize();
    glm::vec2 preferred = current;
    if (auto* group = go.GetComponent<LayoutGroup>(); group && group->enabled())
        preferred = group->Preferred(LayoutChildren(go, current, fonts));
    else if (auto* text = Enabled<Text>(go); text && fonts)
        preferred = text->PreferredSize(fonts, current.x);
    if (const auto* element = Enabled<LayoutElement>(go)) {
        if (element->preferredWidth >= 0) preferred.x = element->preferredWidth;
        if (element->preferredHeight >= 0) preferred.y = element->preferredHeight;
    }
    return preferred;
}

}  // namespace Engine::UI
