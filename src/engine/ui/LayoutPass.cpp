/*
 * Walks each active root canvas from the top down, computing rectangles and collecting the
 * graphics to draw. Run stores the frame's inputs in one static Frame, then Finish and Visit call
 * each other down the tree: Visit works out an object's rectangle from its parent's, and Finish
 * lists its graphics, arranges its children and visits them. Sizes that depend on content come
 * from Preferred, which recurses through LayoutChildren in the opposite direction, from the leaves
 * up. Internally rectangles are pixels with y up; they are flipped to y down when handed to a
 * RectTransform.
 */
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

// Inputs and results of the latest run. The drawables hold bare pointers to graphics they do not
// own.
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

/// The layout-relevant components of one object, found in a single pass (enabled ones only, except
/// the rectangle itself).
struct Parts {
    RectTransform* rect = nullptr;
    bool safeArea = false;
    bool mask = false;
    const ContentSizeFitter* fitter = nullptr;
    const CanvasGroup* group = nullptr;
    LayoutGroup* layout = nullptr;
    const LayoutElement* element = nullptr;
    const Text* text = nullptr;
    // Gather ignores any graphic after the fourth.
    Graphic* graphics[4] = {};
    int graphicCount = 0;
};

// Other marks types known to play no part here, which spares them the casts that Unknown leads to.
enum class Kind { Rect, SafeArea, Mask, Fitter, Group, Element, Text, Graphic, Layout, Other, Unknown };

/// What a component is for the layout, by its registered type name: a failing dynamic_cast costs far
/// more than these comparisons, and the pass asks for every object every frame.
Kind KindOf(std::string_view type) {
    // Gather uses static_cast on the strength of this table, so each name must be paired with the
    // kind its class really has.
    static constexpr std::pair<std::string_view, Kind> kKnown[] = {
        {"RectTransform", Kind::Rect},       {"Image", Kind::Graphic},
        {"Text", Kind::Text},                {"Button", Kind::Other},
        {"LocalizedText", Kind::Other},      {"VerticalLayoutGroup", Kind::Layout},
        {"HorizontalLayoutGroup", Kind::Layout}, {"GridLayoutGroup", Kind::Layout},
        {"LayoutElement", Kind::Element},    {"ContentSizeFitter", Kind::Fitter},
        {"CanvasGroup", Kind::Group},        {"RectMask2D", Kind::Mask},
        {"SafeArea", Kind::SafeArea},        {"Toggle", Kind::Other},
        {"ToggleGroup", Kind::Other},        {"Dropdown", Kind::Other},
        {"ScrollRect", Kind::Other},         {"Scrollbar", Kind::Other},
        {"EventTrigger", Kind::Other},       {"Canvas", Kind::Other},
        {"OnScreenJoystickView", Kind::Graphic}, {"OnScreenButtonView", Kind::Graphic},
        {"LookPadView", Kind::Graphic},
    };
    for (const auto& [name, kind] : kKnown)
        if (name == type) return kind;
    return Kind::Unknown;
}

// Sorts an object's components by role. Where two enabled components share a single slot, such as
// two layout groups, the later one wins.
Parts Gather(const GameObject& go) {
    Parts p;
    const Component* transform = &go.transform();
    for (const auto& owned : go.components()) {
        Component* c = owned.get();
        if (c == transform || c->IsDestroyed()) continue;
        Kind kind = KindOf(c->TypeName());
        if (kind == Kind::Unknown) {  // a type of the game's own: only its bases matter here
            if (dynamic_cast<Graphic*>(c)) kind = Kind::Graphic;
            else if (dynamic_cast<LayoutGroup*>(c)) kind = Kind::Layout;
            else continue;
        }
        if (kind == Kind::Rect) {
            p.rect = static_cast<RectTransform*>(c);
            continue;
        }
        if (!c->enabled()) continue;
        switch (kind) {
            // A text is also a graphic: it is remembered for measuring and then falls through to
            // be drawn.
            case Kind::Text: p.text = static_cast<Text*>(c); [[fallthrough]];
            case Kind::Graphic:
                if (p.graphicCount < 4) p.graphics[p.graphicCount++] = static_cast<Graphic*>(c);
                break;
            case Kind::Layout: p.layout = static_cast<LayoutGroup*>(c); break;
            case Kind::Element: p.element = static_cast<LayoutElement*>(c); break;
            case Kind::Fitter: p.fitter = static_cast<ContentSizeFitter*>(c); break;
            case Kind::Group: p.group = static_cast<CanvasGroup*>(c); break;
            case Kind::SafeArea: p.safeArea = true; break;
            case Kind::Mask: p.mask = true; break;
            default: break;
        }
    }
    return p;
}

// Declared early because Preferred and LayoutChildren call each other: a nested group has to
// measure its own children before its parent can place it.
glm::vec2 Preferred(const GameObject& go, const Parts& p, const UIFonts* fonts);

glm::vec2 CurrentSize(const RectTransform& rt, glm::vec2 parentSize) {
    // The anchors give a share of the parent and sizeDelta is added to it: a 400-unit parent with
    // anchors 0..1 and sizeDelta -20 gives 380.
    return parentSize * (rt.anchorMax - rt.anchorMin) + rt.sizeDelta;
}

/// Children a layout group places, with their wishes.
std::vector<LayoutGroup::Child> LayoutChildren(const GameObject& go, glm::vec2 groupSize, const UIFonts* fonts) {
    std::vector<LayoutGroup::Child> out;
    for (Transform* t : go.transform().children()) {
        GameObject& child = t->gameObject();
        if (!child.activeSelf()) continue;
        const Parts parts = Gather(child);
        if (!parts.rect || (parts.element && parts.element->ignoreLayout)) continue;
        LayoutGroup::Child c;
        c.rect = parts.rect;
        c.current = CurrentSize(*parts.rect, groupSize);
        c.preferred = Preferred(child, parts, fonts);
        if (parts.element)
            c.flexible = {std::max(0.0f, parts.element->flexibleWidth), std::max(0.0f, parts.element->flexibleHeight)};
        // An unset flexible size of -1 was clamped to 0 above, so groups never see a negative
        // share.
        out.push_back(c);
    }
    return out;
}

// The top edge in y up becomes the origin in y down: on a 1080-pixel screen, y = 100 with height
// 50 turns into 1080 - 150 = 930.
Rect ToScreen(const Rect& upRect, float screenHeight) {
    return {upRect.x, screenHeight - (upRect.y + upRect.height), upRect.width, upRect.height};
}

void Visit(GameObject& go, const Rect& parent, glm::vec2 unit, Rect clip, float alpha, bool raycastable);

/// What every laid-out object does once its rectangle (`up`: pixels, y up) is known: group alpha,
/// graphics, clipping, its layout group, then its children.
void Finish(GameObject& go, const Parts& p, const Rect& up, glm::vec2 childUnit, Rect clip, float alpha,
            bool raycastable) {
    Frame& f = F();
    // Applied before the graphics are listed, so a canvas group affects its own object as well as
    // everything below it. Alphas multiply: 0.5 inside 0.5 gives 0.25. Once raycasts are off, no
    // group further down can turn them on again.
    if (p.group) {
        alpha *= p.group->alpha;
        raycastable = raycastable && p.group->blocksRaycasts;
    }
    // Listed before the children are visited, which puts a parent underneath its children in
    // drawing order.
    for (int i = 0; i < p.graphicCount; ++i) f.drawables.push_back({p.graphics[i], clip, alpha, raycastable, childUnit.y});
    // Narrowed after the object's own graphics were listed, so a mask clips its descendants but
    // not itself. Intersecting keeps the outer masks in force.
    if (p.mask) clip = clip.Intersect(p.rect->screenRect());
    // Arrange must come before the visits below, because it writes the anchors, sizes and
    // positions that Visit reads. It relies on the local size the caller has just passed to
    // SetComputed.
    if (p.layout) p.layout->Arrange(LayoutChildren(go, p.rect->localSize(), f.fonts), p.rect->localSize());
    for (Transform* t : go.transform().children())
        if (t->gameObject().activeSelf()) Visit(t->gameObject(), up, childUnit, clip, alpha, raycastable);
}

void Visit(GameObject& go, const Rect& parent, glm::vec2 unit, Rect clip, float alpha, bool raycastable) {
    const Parts parts = Gather(go);
    RectTransform* rt = parts.rect;
    if (!rt) return;  // not part of the UI
    Frame& f = F();

    // Expresses the safe area as fractions of the parent, hence the check against a zero size. In
    // a parent 2000 pixels wide, a safe area from 100 to 1900 gives anchors 0.05 and 0.95. This
    // overwrites the object's own anchors on each run.
    if (parts.safeArea && parent.width > 0 && parent.height > 0) {
        rt->anchorMin = (f.safe.min() - parent.min()) / parent.size();
        rt->anchorMax = (f.safe.max() - parent.min()) / parent.size();
        rt->sizeDelta = rt->anchoredPosition = {0, 0};
    }
    // The final size is the anchor span plus sizeDelta, so the span is subtracted: a preferred
    // width of 300 over a span of 200 needs sizeDelta 100. It has to follow the safe area step,
    // which may have changed the anchors.
    if (const auto* fitter = parts.fitter) {
        const glm::vec2 preferred = Preferred(go, parts, f.fonts);
        const glm::vec2 span = parent.size() / unit * (rt->anchorMax - rt->anchorMin);
        if (fitter->horizontalFit == ContentSizeFitter::FitMode::PreferredSize) rt->sizeDelta.x = preferred.x - span.x;
        if (fitter->verticalFit == ContentSizeFitter::FitMode::PreferredSize) rt->sizeDelta.y = preferred.y - span.y;
    }

    // Placed in the parent (pixels, y up), then scaled about the pivot by the object's own scale.
    const glm::vec2 anchor0 = parent.min() + parent.size() * rt->anchorMin;
    const glm::vec2 anchor1 = parent.min() + parent.size() * rt->anchorMax;
    const glm::vec2 size = (anchor1 - anchor0) + rt->sizeDelta * unit;
    // The pivot point lies at the pivot's fraction between the two anchors, shifted by the
    // anchored position. Canvas units are turned into pixels by `unit`.
    const glm::vec2 pivotAt = anchor0 + (anchor1 - anchor0) * rt->pivot + rt->anchoredPosition * unit;
    const glm::vec3 s3 = go.transform().localScale();
    const glm::vec2 scale{s3.x, s3.y};
    const glm::vec2 scaled = size * scale;
    // Scaling keeps the pivot point still: size 100 at scale 2 with pivot 0.5 and pivotAt 200
    // spans 100 to 300.
    const glm::vec2 min = pivotAt - scaled * rt->pivot;
    const Rect up{min.x, min.y, scaled.x, scaled.y};
    // The local size leaves out the object's own scale, so a layout group arranges in unscaled
    // units. The scale reaches the children through `unit * scale` in the next call.
    rt->SetComputed(ToScreen(up, f.screen.y), ToScreen(parent, f.screen.y), unit, size / unit);
    Finish(go, parts, up, unit * scale, clip, alpha, raycastable);
}

}  // namespace

void LayoutPass::Run(glm::vec2 screen, const Rect& safeArea, const UIFonts* fonts) {
    Frame& f = F();
    f.screen = screen;
    // The caller's safe area has y down; it is flipped here to match the anchors.
    f.safe = {safeArea.x, screen.y - (safeArea.y + safeArea.height), safeArea.width, safeArea.height};
    f.fonts = fonts;
    f.drawables.clear();
    const Rect whole{0, 0, screen.x, screen.y};
    for (Canvas* canvas : Canvas::All()) {
        GameObject& go = canvas->gameObject();
        if (!go.activeInHierarchy()) continue;
        // A canvas inside another one is drawn as part of it.
        if (go.transform().parent() && go.transform().parent()->gameObject().GetComponentInParent<Canvas>()) continue;
        // Pixels per canvas unit: at k = 2 a 1920-pixel screen is 960 units wide.
        const float k = canvas->ScaleFactorFor(screen);
        canvas->scaleFactor_ = k;
        RectTransform::Of(go).SetComputed(whole, whole, {k, k}, screen / k);
        // A root canvas skips Visit, so its own anchors, pivot and scale have no effect and it
        // covers the whole screen.
        Finish(go, Gather(go), whole, {k, k}, whole, 1, true);
    }
}

// The reference stays valid, but the next Run replaces the contents.
const std::vector<LayoutPass::Drawable>& LayoutPass::Drawables() { return F().drawables; }

glm::vec2 LayoutPass::PreferredSize(RectTransform& rt, const UIFonts* fonts) {
    return Preferred(rt.gameObject(), Gather(rt.gameObject()), fonts);
}

namespace {
glm::vec2 Preferred(const GameObject& go, const Parts& p, const UIFonts* fonts) {
    const RectTransform& rt = *p.rect;
    // With stretched anchors sizeDelta is just the difference from the span, so the last computed
    // local size is used instead.
    const glm::vec2 current = rt.anchorMin == rt.anchorMax ? rt.sizeDelta : rt.localSize();
    glm::vec2 preferred = current;
    // A layout group takes precedence over a text, and without fonts a text keeps its current
    // size. The text is measured against the current width.
    if (p.layout)
        preferred = p.layout->Preferred(LayoutChildren(go, current, fonts));
    else if (p.text && fonts)
        preferred = p.text->PreferredSize(fonts, current.x);
    // Overrides come last and work on each axis separately, so a fixed width can go with a
    // measured height. Zero counts as set.
    if (p.element) {
        if (p.element->preferredWidth >= 0) preferred.x = p.element->preferredWidth;
        if (p.element->preferredHeight >= 0) preferred.y = p.element->preferredHeight;
    }
    return preferred;
}
}  // namespace

}  // namespace Engine::UI
