/*
 * Turns pointer positions into handler calls, keeping one record of state per pointer id. A press
 * looks up its targets and stores them in the record; later moves and the release work from those,
 * while a fresh raycast drives hovering and decides whether the release counts as a click. An open
 * drop-down list comes first: it either owns the press until release or is closed by it. Targets
 * are stored with their ids, because a handler may destroy objects between two events.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutPass.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"

namespace Engine::UI {

namespace {

/// An object that may be destroyed while a pointer still refers to it.
struct Ref {
    GameObject* go = nullptr;
    uint64_t id = 0;
    Ref() = default;
    explicit Ref(GameObject* g) : go(g), id(g ? g->id() : 0) {}
    // The id is checked before the pointer is handed out, so callers get null for a destroyed
    // object.
    GameObject* get() const { return go && World::Get().IsAlive(id) ? go : nullptr; }
    // Compares ids alone, so it works after the object is destroyed, and two empty refs are equal.
    bool operator==(const Ref& o) const { return id == o.id; }
};

// What must be remembered between events; hovered outlives a press, the rest is set afresh by each
// one.
struct Pointer {
    PointerEventData data;
    bool pressed = false;
    Ref press, drag;
    bool eligibleForClick = false;
    bool dragging = false;
    std::vector<Ref> hovered;  // the hit object and its parents
    // Only compared with Dropdown::Expanded() until it is known to be still open, then used.
    Dropdown* list = nullptr;  // pressed inside an open drop-down list
    int listOption = -1;
    bool swallowed = false;    // a press that only closed a drop-down list
};

// A reference to an entry stays valid while other ids are added, but not once its own entry is
// erased.
std::unordered_map<int, Pointer>& Pointers() {
    static std::unordered_map<int, Pointer> p;
    return p;
}
// Starts far outside the screen so that the first real mouse position counts as a move.
glm::vec2 g_lastMouse{-1e9f, -1e9f};

template <class I>
bool Handles(const GameObject& go) {
    // A disabled component does not count, so HandlerOf carries on to the parents.
    for (const auto& c : go.components())
        if (!c->IsDestroyed() && c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return true;
    return false;
}

/// The object at or above `from` that handles I.
template <class I>
GameObject* HandlerOf(GameObject* from) {
    for (Transform* t = from ? &from->transform() : nullptr; t; t = t->parent())
        if (Handles<I>(t->gameObject())) return &t->gameObject();
    return nullptr;
}

/// Calls `call` on every component of `go` handling I (components destroyed meanwhile are skipped).
template <class I, class F>
void Execute(GameObject* go, F&& call) {
    if (!go) return;
    // The targets are collected first because a handler may add or remove components, which would
    // upset a loop over the live list.
    std::vector<std::pair<Component*, uint64_t>> targets;
    for (const auto& c : go->components())
        if (dynamic_cast<I*>(c.get())) targets.emplace_back(c.get(), c->id());
    for (auto [c, id] : targets)
        if (World::Get().IsAlive(id) && c->isActiveAndEnabled()) call(*dynamic_cast<I*>(c));
}

GameObject* HitObject(glm::vec2 p) {
    Graphic* g = EventSystem::Raycast(p);
    return g ? &g->gameObject() : nullptr;
}

// Runs from the object itself up to the root, so a parent stays hovered while the pointer is over
// its children.
std::vector<Ref> Chain(GameObject* go) {
    std::vector<Ref> chain;
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent()) chain.emplace_back(&t->gameObject());
    return chain;
}

/// Sends exit to the objects the pointer left and enter to those it reached.
void Hover(Pointer& p, GameObject* over) {
    std::vector<Ref> now = Chain(over);
    // Exits go out before enters. Moving from child A to its sibling B under P compares [A, P]
    // with [B, P]: A exits, B enters and P hears nothing.
    for (const Ref& old : p.hovered)
        if (std::find(now.begin(), now.end(), old) == now.end())
            Execute<IPointerExitHandler>(old.get(), [&](IPointerExitHandler& h) { h.OnPointerExit(p.data); });
    for (const Ref& r : now)
        if (std::find(p.hovered.begin(), p.hovered.end(), r) == p.hovered.end())
            Execute<IPointerEnterHandler>(r.get(), [&](IPointerEnterHandler& h) { h.OnPointerEnter(p.data); });
    p.hovered = std::move(now);
}

// One handler asking for the threshold is enough to apply it to the whole object.
bool WantsThreshold(GameObject* go) {
    bool threshold = false;
    Execute<IDragHandler>(go, [&](IDragHandler& h) { threshold = threshold || h.UsesDragThreshold(); });
    return threshold;
}

}  // namespace

Graphic* EventSystem::Raycast(glm::vec2 p) {
    // Rectangles must be current before they are tested against the point.
    UpdateLayout();
    const auto& drawables = LayoutPass::Drawables();
    // Walks the draw order backwards, so the graphic painted last, on top, is found first.
    for (auto it = drawables.rbegin(); it != drawables.rend(); ++it) {
        Graphic* g = it->graphic;
        if (!it->raycastable || !g->raycastTarget || !World::Get().IsAlive(g->id()) || !g->isActiveAndEnabled()) continue;
        // The clip is tested too, so a part of a graphic that is clipped away cannot be hit.
        if (g->rectTransform().screenRect().Contains(p) && it->clip.Contains(p)) return g;
    }
    return nullptr;
}

bool EventSystem::IsPointerOverUI(glm::vec2 p) {
    if (Dropdown::Expanded()) return true;  // the open list takes every press
    return Raycast(p) != nullptr;
}

bool EventSystem::AnyPointerOnUI() {
    // A press that landed on no handler does not count, and neither does one whose targets have
    // since been destroyed.
    for (const auto& [id, p] : Pointers())
        if (p.pressed && (p.press.get() || p.drag.get() || p.list || p.swallowed)) return true;
    return false;
}

void EventSystem::PointerDown(int id, glm::vec2 pos) {
    Pointer& p = Pointers()[id];
    if (p.pressed) PointerUp(id, pos);
    // Everything is reset except hovered, which Hover still needs to send exits to the objects
    // left behind.
    p = Pointer{.hovered = std::move(p.hovered)};
    p.pressed = true;
    p.data = {.pointerId = id, .position = pos, .pressPosition = pos};

    if (Dropdown* open = Dropdown::Expanded()) {
        if (open->ListRect().Contains(pos)) {
            p.list = open;
            // Remembered so that the release can check it is still on the same option.
            p.listOption = open->OptionAt(pos);
        } else {
            open->Hide();
            // Marks the press as used up, so its moves and its release reach nothing beneath the
            // list.
            p.swallowed = true;
        }
        return;
    }
    GameObject* over = HitObject(pos);
    Hover(p, over);
    GameObject* press = HandlerOf<IPointerDownHandler>(over);
    Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(p.data); });
    // An object that handles clicks but not presses can still be the press target.
    if (!press) press = HandlerOf<IPointerClickHandler>(over);
    p.press = Ref(press);
    // Looked up separately from the press, so a clickable child can be pressed while a parent of
    // it takes the drag.
    p.drag = Ref(HandlerOf<IDragHandler>(over));
    p.eligibleForClick = true;
}

void EventSystem::PointerMove(int id, glm::vec2 pos) {
    Pointer& p = Pointers()[id];
    // Must come before the position is overwritten.
    p.data.delta = pos - p.data.position;
    p.data.position = pos;
    if (!p.pressed) {
        Hover(p, HitObject(pos));
        return;
    }
    if (p.list || p.swallowed) return;
    Hover(p, HitObject(pos));
    GameObject* drag = p.drag.get();
    if (!p.dragging && drag) {
        // Measured from the press, not from the last move, so slow movement adds up: with a
        // threshold of 10, steps of 4 pixels start the drag at the third, at 12.
        const float moved = glm::length(pos - p.data.pressPosition);
        if (!WantsThreshold(drag) || moved >= dragThreshold) {
            p.dragging = p.data.dragging = true;
            Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(p.data); });
            // Whatever was pressed lets go: a drag is never also a click.
            if (!(p.press == p.drag)) {
                // The pressed object gets its release now; clearing press afterwards keeps
                // PointerUp from sending it a second one.
                Execute<IPointerUpHandler>(p.press.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(p.data); });
                p.eligibleForClick = false;
                p.press = {};
            }
        }
    }
    // Also runs on the move that began the drag, so OnBeginDrag is followed at once by a first
    // OnDrag.
    if (p.dragging) Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(p.data); });
}

void EventSystem::PointerUp(int id, glm::vec2 pos) {
    auto it = Pointers().find(id);
    if (it == Pointers().end() || !it->second.pressed) return;
    // Delivers the last stretch of movement while the pointer still counts as pressed, so a drag
    // sees its final position.
    if (it->second.data.position != pos) PointerMove(id, pos);
    Pointer& p = it->second;
    p.pressed = false;
    if (p.list) {
        Dropdown* list = Dropdown::Expanded() == p.list ? p.list : nullptr;
        // Releasing on another option, or on none, chooses nothing and leaves the list open.
        if (list && list->OptionAt(pos) == p.listOption && p.listOption >= 0) list->Choose(p.listOption);
        p.list = nullptr;
        return;
    }
    if (p.swallowed) {
        p.swallowed = false;
        return;
    }
    GameObject* press = p.press.get();
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(p.data); });
    GameObject* over = HitObject(pos);
    // The press target must itself be the nearest click handler at the release point; releasing
    // over a different child of it still clicks.
    if (press && p.eligibleForClick && HandlerOf<IPointerClickHandler>(over) == press)
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(p.data); });
    // Comes last, so an object that hears all three gets release, click and end of drag in that
    // order.
    if (p.dragging) Execute<IEndDragHandler>(p.drag.get(), [&](IEndDragHandler& h) { h.OnEndDrag(p.data); });
    p.dragging = p.data.dragging = false;
    p.press = p.drag = {};
    // A finger leaves the screen; the mouse stays where it is.
    if (id != kMousePointer) {
        Hover(p, nullptr);
        // Nothing may use p after this, since it refers to the erased entry.
        Pointers().erase(id);
    }
}

void EventSystem::Scroll(glm::vec2 pos, float delta) {
    // Built from scratch, so the wheel leaves any press or drag in progress untouched.
    PointerEventData data{.pointerId = kMousePointer, .position = pos, .pressPosition = pos, .scrollDelta = delta};
    Execute<IScrollHandler>(HandlerOf<IScrollHandler>(HitObject(pos)), [&](IScrollHandler& h) { h.OnScroll(data); });
}

void EventSystem::Click(glm::vec2 pos, int id) {
    // Both calls use the same position, so no move is sent between them and no drag can start.
    PointerDown(id, pos);
    PointerUp(id, pos);
}

void EventSystem::ProcessInput() {
    // While there are touches the mouse and the wheel are not read at all.
    if (Input::touchCount() > 0) {
        for (int i = 0; i < Input::touchCount(); ++i) {
            const Touch t = Input::GetTouch(i);
            // The mask keeps the id non-negative, so a finger can never share the mouse's record
            // at -1.
            const int id = static_cast<int>(t.fingerId & 0x3fffffff);
            switch (t.phase) {
                case TouchPhase::Began: PointerDown(id, t.position); break;
                case TouchPhase::Moved: PointerMove(id, t.position); break;
                case TouchPhase::Stationary: break;
                case TouchPhase::Ended:
                case TouchPhase::Canceled: PointerUp(id, t.position); break;
            }
        }
        return;
    }
    const glm::vec2 mouse = Input::mousePosition();
    if (Input::GetMouseButtonDown(MouseButton::Left)) PointerDown(kMousePointer, mouse);
    else if (mouse != g_lastMouse) PointerMove(kMousePointer, mouse);
    // Checked apart from the button going down, so a press and release within one frame still make
    // a click.
    if (Input::GetMouseButtonUp(MouseButton::Left)) PointerUp(kMousePointer, mouse);
    g_lastMouse = mouse;
    if (const float wheel = Input::mouseScrollDelta(); wheel != 0) Scroll(mouse, wheel);
}

void EventSystem::Reset() {
    // Records are dropped without sending any exit, release or end of drag.
    Pointers().clear();
    g_lastMouse = {-1e9f, -1e9f};
    if (Dropdown* open = Dropdown::Expanded()) open->Hide();
}

}  // namespace Engine::UI
