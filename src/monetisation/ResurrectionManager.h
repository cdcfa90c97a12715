#pragma once
// Resurrection after elimination. For now only what the level series reads; the offer itself comes later.
#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

class EventManager;

namespace Kerfuzz::Resurrection {

class ResurrectionManager : public Engine::IInitializable {
public:
    void Inject(Engine::Container& c);
    void Initialize() override;
    /// An advertisement resurrection was used in this session.
    bool IsUseAdResurrectionInGame() const { return _isUseAdResurrectionInGame; }

private:
    void OnSessionStart();
    EventManager* _eventManager = nullptr;
    bool _isUseAdResurrectionInGame = false;
};

}  // namespace Kerfuzz::Resurrection
