#pragma once
// The football. It stays put (kinematic) through the countdown; from the start it rolls freely, and a
// navigation agent follows it every frame so the bots' avoidance treats the ball as an obstacle.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

class EventManager;
namespace Engine {
class NavMeshAgent;
}

class BallNavigationObstacle final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(BallNavigationObstacle)

    /// Editor-set agent, a child of the ball until the match starts.
    Engine::NavMeshAgent* navMeshAgent = nullptr;

    void Inject(Engine::Container& c) override;
    void Read(Engine::ComponentReader& r) override;
    void Start() override;
    void OnDestroy() override;
    void OnCollisionEnter(const Engine::Collision& collision) override;

    void OnLevelStart();
    bool InPlay() const { return _inPlay; }

private:
    void Follow();

    EventManager* _eventManager = nullptr;
    uint64_t _agentId = 0;
    bool _subscribed = false;
    bool _inPlay = false;
};
