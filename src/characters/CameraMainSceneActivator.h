#pragma once
// Keeps the main scene's camera off while the session result is still open over it.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/routines/Routines.h"

namespace Engine {
class Camera;
}
namespace Kerfuzz::Game {
class GameManager;
}

namespace Kerfuzz::Character {

class CameraMainSceneActivator : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(CameraMainSceneActivator)
    void Inject(Engine::Container& c) override;
    void Awake() override;
    void Start() override;

private:
    Engine::Camera* _camera = nullptr;
    Engine::RoutineId _coroutine;
    Game::GameManager* _gameManager = nullptr;
};

}  // namespace Kerfuzz::Character
