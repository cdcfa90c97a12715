#include "engine/core/Runtime.h"

#include "engine/core/Loop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/routines/Routines.h"
#include "engine/tween/Tweens.h"

namespace Engine {

void ResetRuntime() {
    // Objects first: their OnDisable and OnDestroy may still unregister from the rest.
    SceneManager::Reset();
    World::Get().Clear();
    Routines::Clear();
    UpdateDispatcher::Clear();
    Tweens::Clear();
    Loop::Reset();
    Time::Reset();
}

}  // namespace Engine
