/*
 * Moves the content by changing its anchoredPosition, then runs the layout and measures the result
 * in screen pixels. Drags, wheel steps and the glide go through MoveContent, which pulls the
 * content back inside the edges; scroll bars and direct setters go through SetNormalizedPosition.
 * Both end in Changed, which updates the bars and tells listeners. Screen rectangles are current
 * only after a layout, so UpdateLayout precedes the measuring.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UI.h"

namespace Engine::UI {

KERFUZZ_COMPONENT(ScrollRect);

namespace {
/// How far the content can travel (pixels) and how far it has travelled from the start end, per axis:
/// x from the left end, y from the bottom end.
struct Travel {
    glm::vec2 range{0.0f};
    glm::vec2 done{0.0f};
};
Travel Measure(const Rect& view, const Rect& content) {
    Travel t;
    t.range = {std::max(0.0f, content.width - view.width), std::max(0.0f, content.height - view.height)};
    // Screen y grows downwards, so the bottom edges are compared for y. A view at y 0, 300 high,
    // over content at y -100, 900 high, gives range 600 and done 800 - 300 = 500, near the top
    // end.
    t.done = {view.x - content.x, (content.y + content.height) - (view.y + view.height)};
    return t;
}
}  // namespace

// Without a viewport this falls back to the own rectangle, which Of adds if the object has none.
RectTransform& ScrollRect::View() const { return viewport ? *viewport : RectTransform::Of(gameObject()); }

glm::vec2 ScrollRect::normalizedPosition() const {
    if (!content) return {0, 0};
    UpdateLayout();
    const Travel t = Measure(View().screenRect(), content->screenRect());
    // An axis whose content fits the view has no range and reports 0 instead of dividing by zero.
    return {t.range.x > 0 ? t.done.x / t.range.x : 0.0f, t.range.y > 0 ? t.done.y / t.range.y : 0.0f};
}

void ScrollRect::SetNormalizedPosition(glm::vec2 p) {
    if (!content) return;
    UpdateLayout();
    const Travel t = Measure(View().screenRect(), content->screenRect());
    // Positions outside 0..1 are clamped, then turned into pixels of travel. With range 600 and
    // done 500, y = 0 gives a difference of -500 px; at scale 2 the content goes up 250 units.
    const glm::vec2 target = glm::clamp(p, glm::vec2(0.0f), glm::vec2(1.0f)) * t.range;
    const glm::vec2 unit = content->unitScale();
    // Travel grows as the content moves left (x) or down (y).
    content->anchoredPosition -= (target - t.done) / unit;
    Changed();
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition().y}); }
void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }

// Moves first and corrects afterwards: the edges are known in screen pixels, so the layout has to
// run with the new position before the overshoot can be measured.
void ScrollRect::MoveContent(glm::vec2 units) {
    if (!content) return;
    if (!horizontal) units.x = 0;
    if (!vertical) units.y = 0;
    content->anchoredPosition += units;
    UpdateLayout();
    const Travel t = Measure(View().screenRect(), content->screenRect());
    const glm::vec2 unit = content->unitScale();
    // Back inside the edges; a glide that hits an edge stops there.
    const glm::vec2 clamped = glm::clamp(t.done, glm::vec2(0.0f), t.range);
    // Each axis is stopped separately, so a diagonal glide that meets the side edge keeps its
    // vertical speed.
    if (clamped.x != t.done.x) velocity_.x = 0;
    if (clamped.y != t.done.y) velocity_.y = 0;
    content->anchoredPosition -= (clamped - t.done) / unit;
    Changed();
}

void ScrollRect::Changed() {
    UpdateLayout();
    const glm::vec2 n = normalizedPosition();
    SyncScrollbars();
    if (n != lastNormalized_) {
        // Stored before the call, so a listener that sets the same position again does not trigger
        // another event. The initial (-1, -1) lies outside the normal range, which lets the first
        // change through.
        lastNormalized_ = n;
        onValueChanged.Invoke(n);
    }
}

void ScrollRect::SyncScrollbars() {
    if (!content) return;
    UpdateLayout();
    const Rect view = View().screenRect(), c = content->screenRect();
    const glm::vec2 n = normalizedPosition();
    auto sync = [](Scrollbar* bar, float viewSize, float contentSize, float value) {
        if (!bar || !World::Get().IsAlive(bar->id())) return;
        // The handle shows the visible share: a 300 px view over 900 px of content gives a third,
        // and content smaller than the view gives a full bar.
        bar->SetSize(contentSize > 0 ? std::min(1.0f, viewSize / contentSize) : 1.0f);
        // Setting the value silently breaks the circle: a notifying call would come back through
        // the listener from LinkScrollbar and move the content again.
        bar->SetValueWithoutNotify(value);
    };
    sync(horizontalScrollbar, view.width, c.width, n.x);
    sync(verticalScrollbar, view.height, c.height, n.y);
}

void ScrollRect::LinkScrollbar(Scrollbar* bar, int axis) {
    if (!bar) return;
    // The bar keeps the listener, which can outlive this component; the id lets it check for that
    // before touching any member.
    const uint64_t self = id();
    bar->onValueChanged.AddListener([this, self, axis](float v) {
        if (!World::Get().IsAlive(self)) return;
        // Starts from the current position so that the other axis keeps its value.
        glm::vec2 p = normalizedPosition();
        p[axis] = v;
        SetNormalizedPosition(p);
    });
}

void ScrollRect::OnPointerDown(const PointerEventData&) { StopMovement(); }

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    if (!content) return;
    dragging_ = true;
    velocity_ = {0, 0};
    // From where the press began, so the content stays under the finger despite the drag threshold.
    dragStartPointer_ = e.pressPosition;
    dragStartContent_ = content->anchoredPosition;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    if (!dragging_ || !content) return;
    const glm::vec2 unit = content->unitScale();
    const glm::vec2 offset = e.position - dragStartPointer_;
    const glm::vec2 before = content->anchoredPosition;
    // Measured from the start of the drag rather than added up per event, so pulling past an edge
    // does not shift the content relative to the pointer once it returns. At scale 2, 30 px down
    // the screen gives -15 units of y.
    const glm::vec2 wanted = dragStartContent_ + glm::vec2(offset.x / unit.x, -offset.y / unit.y);
    MoveContent(wanted - before);
    const float dt = Time::unscaledDeltaTime();
    // Uses the distance really moved, after the edges were applied. Averaging with the previous
    // velocity evens out jerky events, and a zero frame time leaves it unchanged.
    if (dt > 0) velocity_ = glm::mix(velocity_, (content->anchoredPosition - before) / dt, 0.5f);
}

// The velocity is kept on release; LateUpdate turns it into the glide.
void ScrollRect::OnEndDrag(const PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(const PointerEventData& e) {
    glm::vec2 move{0.0f};
    // A wheel step towards the user brings the later items in: the content moves up (or left).
    if (vertical) move.y = -e.scrollDelta * scrollSensitivity;
    else if (horizontal) move.x = e.scrollDelta * scrollSensitivity;
    // Ends a running glide, so the wheel step moves the content by its own distance only.
    StopMovement();
    MoveContent(move);
}

void ScrollRect::Start() {
    LinkScrollbar(horizontalScrollbar, 0);
    LinkScrollbar(verticalScrollbar, 1);
    SyncScrollbars();
}

void ScrollRect::LateUpdate() {
    // Below 1 unit per second the glide counts as finished. During a drag the velocity is left
    // alone, because it is still being gathered for the release.
    if (dragging_ || !inertia || glm::length(velocity_) < 1.0f) {
        if (!dragging_) velocity_ = {0, 0};
        return;
    }
    const float dt = Time::unscaledDeltaTime();
    MoveContent(velocity_ * dt);
    // The power makes the slowdown independent of the frame rate: at 0.135, a speed of 1000 falls
    // to about 367 after half a second, however many frames that took.
    velocity_ *= std::pow(decelerationRate, dt);
}

void ScrollRect::Read(ComponentReader& r) {
    r.Ref("content", content);
    r.Ref("viewport", viewport);
    r.Field("horizontal", horizontal);
    r.Field("vertical", vertical);
    r.Field("inertia", inertia);
    r.Field("decelerationRate", decelerationRate);
    r.Field("scrollSensitivity", scrollSensitivity);
    r.Ref("horizontalScrollbar", horizontalScrollbar);
    r.Ref("verticalScrollbar", verticalScrollbar);
}

}  // namespace Engine::UI
