/*
 * Keeps callbacks by event type and invokes the matching ones whenever a pointer handler is called
 * on the component.
 */
#include "engine/ui/EventTrigger.h"

#include "engine/core/SceneLoader.h"

namespace Engine::UI {

KERFUZZ_COMPONENT(EventTrigger);

// The returned reference points into triggers, so adding another type later may invalidate it.
EventTrigger::Entry& EventTrigger::Add(EventTriggerType type) {
    for (auto& e : triggers)
        if (e.eventID == type) return e;
    triggers.push_back({type, {}});
    return triggers.back();
}

void EventTrigger::Fire(EventTriggerType type, const PointerEventData& e) const {
    // By index and by copy: a listener may add entries.
    for (size_t i = 0; i < triggers.size(); ++i)
        if (triggers[i].eventID == type) {
            const auto callback = triggers[i].callback;
            callback.Invoke(e);
        }
}

void EventTrigger::Read(ComponentReader& r) {
    std::vector<int> ids;
    if (!r.Field("triggers", ids)) return;
    // Appends to the entries already there.
    for (int id : ids) triggers.push_back({static_cast<EventTriggerType>(id), {}});
}

}  // namespace Engine::UI
