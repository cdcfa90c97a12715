/*
 * Decides once, in Start, whether the camera may run: at once if the result is closed, otherwise
 * after a routine has polled until it is.
 */
#include "characters/CameraMainSceneActivator.h"

#include "core/GameManager.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/render/Camera.h"

namespace Kerfuzz::Character {

KERFUZZ_COMPONENT(CameraMainSceneActivator);

void CameraMainSceneActivator::Inject(Engine::Container& c) { _gameManager = &c.Resolve<Game::GameManager>(); }

void CameraMainSceneActivator::Awake() {
    _camera = GetComponent<Engine::Camera>();
    if (!_camera) Engine::Log::Error("CameraMainSceneActivator on '{0}' needs a Camera", gameObject().Path());
}

void CameraMainSceneActivator::Start() {
    if (!_camera) return;
    if (_gameManager->IsResultClose()) {
        _camera->SetEnabled(true);
        return;
    }
    _camera->SetEnabled(false);
    // The routine belongs to this component and ends with it.
    auto wait = [](CameraMainSceneActivator* self) -> Engine::Routine {
        co_await Engine::WaitWhile{[self] { return !self->_gameManager->IsResultClose(); }};
        self->_camera->SetEnabled(true);
    };
    _coroutine = Engine::Routines::Start(this, wait(this));
}

}  // namespace Kerfuzz::Character
