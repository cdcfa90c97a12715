/*
 * Start launches a coroutine that loads the scene named by levelToLoad, waits for the next frame
 * and then makes that scene the active one.
 */
#include "core/AdditiveLocationLoader.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/routines/Routines.h"

namespace Kerfuzz::Level {

KERFUZZ_COMPONENT(AdditiveLocationLoader);

void AdditiveLocationLoader::Read(Engine::ComponentReader& r) { r.Field("levelToLoad", levelToLoad); }

void AdditiveLocationLoader::Start() { Engine::Routines::Start(this, LoadLocation()); }

Engine::Routine AdditiveLocationLoader::LoadLocation() {
    Engine::Scene* scene = Engine::SceneManager::LoadScene(levelToLoad, gameObject().scene());
    co_await Engine::NextFrame();
    // A null result from the load leaves the active scene as it was.
    if (scene) Engine::SceneManager::SetActiveScene(scene);
}

}  // namespace Kerfuzz::Level
