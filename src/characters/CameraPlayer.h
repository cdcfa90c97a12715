#pragma once
// The level camera's switch, with the player's ears on it: on when a level has loaded, the on-screen
// controls shown when the level is ready, all off when the level is complete.
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

class EventManager;
namespace Engine {
class AudioListener;
class Camera;
class GameObject;
}  // namespace Engine

namespace Kerfuzz::Character {

class CameraPlayer final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(CameraPlayer)

    /// The object holding the on-screen controls.
    Engine::GameObject* PlayerControlUI = nullptr;

    Engine::Camera* camera() const { return _camera; }

    void Inject(Engine::Container& c) override;
    /// Takes the camera on the same object, adding one when there is none.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Read(Engine::ComponentReader& r) override;

    void OnLevelLoad();
    void OnLevelReady();
    void OnCompleteLevel();

private:
    Engine::Camera* _camera = nullptr;
    Engine::AudioListener* _listener = nullptr;
    EventManager* _eventManager = nullptr;
};

}  // namespace Kerfuzz::Character
