/*
 * Takes the event manager from the container in Inject and sends StartLevel from Start, so Inject
 * has to run first.
 */
#include "core/StrartLevelEventHelper.h"

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/di/Container.h"

namespace Kerfuzz::Level {

KERFUZZ_COMPONENT(StrartLevelEventHelper);

void StrartLevelEventHelper::Inject(Engine::Container& c) { _eventManager = &c.Resolve<EventManager>(); }

void StrartLevelEventHelper::Start() { _eventManager->Send<Event::StartLevel>(); }

}  // namespace Kerfuzz::Level
