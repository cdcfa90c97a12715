/*
 * Holds the ball still until the StartLevel event, then lets physics move it and warps a separate
 * navigation agent to its position on each update. Start must run first, since it subscribes to
 * the event and records the agent's id, which the later liveness checks rely on.
 */
#include "levels/football/BallNavigationObstacle.h"

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"

KERFUZZ_COMPONENT(BallNavigationObstacle);

void BallNavigationObstacle::Inject(Engine::Container& c) { _eventManager = c.TryResolve<EventManager>(); }

void BallNavigationObstacle::Read(Engine::ComponentReader& r) { r.Ref("navMeshAgent", navMeshAgent); }

void BallNavigationObstacle::Start() {
    if (_eventManager && !_subscribed) {
        _eventManager->Subscribe<Kerfuzz::Event::StartLevel>(this, &BallNavigationObstacle::OnLevelStart);
        _subscribed = true;
    }
    if (auto* rb = GetComponent<Engine::Rigidbody>()) rb->SetIsKinematic(true);
    if (navMeshAgent) _agentId = navMeshAgent->gameObject().id();
}

void BallNavigationObstacle::OnLevelStart() {
    // A repeated start event must not register a second Follow callback.
    if (_inPlay) return;
    _inPlay = true;
    if (auto* rb = GetComponent<Engine::Rigidbody>()) rb->SetIsKinematic(false);
    // As a child the agent would also turn with the rolling ball; detached, it takes only the
    // position that Follow gives it.
    if (navMeshAgent && Engine::World::Get().IsAlive(_agentId))
        navMeshAgent->transform().SetParent(nullptr, true);
    Engine::UpdateDispatcher::Add(Engine::UpdatePhase::Update, this, [this] { Follow(); });
}

void BallNavigationObstacle::Follow() {
    // The agent is its own object from the start on and can be destroyed before the ball, so its
    // id is checked each time.
    if (!navMeshAgent || !Engine::World::Get().IsAlive(_agentId)) return;
    navMeshAgent->Warp(transform().position());
}

void BallNavigationObstacle::OnCollisionEnter(const Engine::Collision&) {
    if (_eventManager) _eventManager->Send(Game_PlaySound{.Name = std::string("ball_hit"), .Parrent = &gameObject()});
}

void BallNavigationObstacle::OnDestroy() {
    // The registered callback holds `this` and must not outlive the ball.
    Engine::UpdateDispatcher::RemoveAll(this);
    if (_eventManager && _subscribed)
        _eventManager->Unsubscribe<Kerfuzz::Event::StartLevel>(this, &BallNavigationObstacle::OnLevelStart);
    _subscribed = false;
    // The freed agent is no child of the ball any more: it goes with the ball.
    if (navMeshAgent && Engine::World::Get().IsAlive(_agentId) && navMeshAgent->transform().parent() != &transform())
        Engine::Destroy(navMeshAgent->gameObject());
}
