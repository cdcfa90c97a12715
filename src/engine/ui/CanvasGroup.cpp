/*
 * Works out the combined effect of the enabled groups on an object and its ancestors. Every query
 * walks up to the root afresh, so a changed field counts at once.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"

namespace Engine::UI {

KERFUZZ_COMPONENT(CanvasGroup);

namespace {
// Goes from `go` upwards; `f` returns false to end the walk early.
template <class F>
void ForEachGroup(const GameObject& go, F&& f) {
    for (const Transform* t = &go.transform(); t; t = t->parent())
        for (auto* g : t->gameObject().GetComponents<CanvasGroup>())
            if (g->enabled() && !f(*g)) return;
}
}  // namespace

float CanvasGroup::AlphaOf(const GameObject& go) {
    float a = 1;
    ForEachGroup(go, [&](const CanvasGroup& g) {
        a *= g.alpha;
        return true;
    });
    return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject& go) {
    bool allowed = true;
    // The lambda returns what it assigns, so the first refusing group ends the walk with false;
    // without groups the answer stays true.
    ForEachGroup(go, [&](const CanvasGroup& g) { return allowed = g.interactable; });
    return allowed;
}

bool CanvasGroup::BlocksRaycasts(const GameObject& go) {
    bool blocks = true;
    ForEachGroup(go, [&](const CanvasGroup& g) { return blocks = g.blocksRaycasts; });
    return blocks;
}

void CanvasGroup::Read(ComponentReader& r) {
    r.Field("alpha", alpha);
    r.Field("interactable", interactable);
    r.Field("blocksRaycasts", blocksRaycasts);
}

}  // namespace Engine::UI
