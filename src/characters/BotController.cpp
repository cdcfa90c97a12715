/*
 * Turns a target into movement through a separate agent object that plans the path while this
 * component writes moveDirection. The start event launches CreateAgent, which waits for the mesh,
 * places the agent and as its last step registers DecisionStep for each update. SetDestination can
 * be called before or after that, since the target is stored here and passed on when the agent
 * appears. The finish event and OnDisable share one teardown: creation routine, steering, then
 * agent. Agent and cloud are kept as pointer plus id and must be read through navMeshAgent() and
 * PointsCloud(), because other code may destroy them.
 */
#include "characters/BotController.h"

#include <cmath>

#include "characters/BotPointsCloud.h"
#include "characters/CharacterMovement.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/LevelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"

namespace Kerfuzz::Character {

KERFUZZ_COMPONENT(BotController);

namespace {

// A zero vector means that no target has been set, which is also the initial value of destination.
// A NaN or infinite component makes the squared length non-finite, so one test covers all three
// axes.
bool ValidTarget(const glm::vec3& v) {
    const float sq = glm::dot(v, v);
    return sq != 0.0f && std::isfinite(sq);
}

// Gives a zero vector when the transform faces straight up or down, where dividing by the flat
// length would blow up.
glm::vec3 FlatForward(const Engine::Transform& t) {
    glm::vec3 f = t.forward();
    f.y = 0;
    const float len = glm::length(f);
    return len > 1e-6f ? f / len : glm::vec3(0.0f);
}

}  // namespace

void BotController::Inject(Engine::Container& c) {
    _eventManager = c.TryResolve<EventManager>();
    _level_manager = c.TryResolve<Kerfuzz::Level::LevelManager>();
}

void BotController::FindParts() {
    if (!characterMovement) characterMovement = GetComponent<CharacterMovement>();
    if (!rb) rb = GetComponent<Engine::Rigidbody>();
}

void BotController::Start() { FindParts(); }

void BotController::OnEnable() {
    // The flag pairs the calls, so repeated enabling cannot subscribe the same handlers twice.
    if (_eventManager && !_subscribed) {
        _eventManager->Subscribe<Event::StartLevel>(this, &BotController::OnStartGame);
        _eventManager->Subscribe<Event::FinishLevel>(this, &BotController::OnFinishGame);
        _subscribed = true;
    }
}

void BotController::OnDisable() {
    if (_eventManager && _subscribed) {
        _eventManager->Unsubscribe<Event::StartLevel>(this, &BotController::OnStartGame);
        _eventManager->Unsubscribe<Event::FinishLevel>(this, &BotController::OnFinishGame);
    }
    _subscribed = false;
    // A disabled bot is treated like one whose level has finished; otherwise its agent would walk
    // on without it.
    OnFinishGame();
}

void BotController::OnDestroy() {
    Engine::UpdateDispatcher::RemoveAll(this);
    _steering = false;
}

// The id is checked before the pointer is dereferenced, since the object behind _agent may already
// be freed.
Engine::NavMeshAgent* BotController::navMeshAgent() const {
    // Someone else may have destroyed it (its scene went, a level cleared its copies).
    if (!_agent || !Engine::World::Get().IsAlive(_agentId) || _agent->IsDestroyed()) return nullptr;
    return _agent;
}

BotPointsCloud* BotController::PointsCloud() const {
    if (!_pointsCloud || !Engine::World::Get().IsAlive(_pointsCloudId) || _pointsCloud->IsDestroyed()) return nullptr;
    return _pointsCloud;
}

glm::vec3 BotController::Position() const { return transform().position(); }

void BotController::SetDestination(const glm::vec3& value) {
    // Levels hand out their targets every frame. The same place again, or a moving one (a ball) that
    // has moved less than a hand's width, leaves the agent's plan as it is: each new target is a new
    // path search.
    Engine::NavMeshAgent* current = navMeshAgent();
    // The test compares with the last target that was acted on, so small steps add up. A ball that
    // moves 0.06 gives 0.0036, below 0.01, and the path stays; another 0.06 the same way gives
    // 0.0144 and a new search.
    if (current && current == _askedAgent && current->destination() == destination &&
        (current->hasPath() || current->pathPending()) &&
        glm::dot(value - _asked, value - _asked) < kRetargetDistance * kRetargetDistance)
        return;
    glm::vec3 target = value;
    Engine::NavMeshHit hit;
    // With no mesh within reach the raw target is kept.
    if (Engine::NavMesh::SamplePosition(value, hit, kSnapDistance)) target = hit.position;
    destination = target;
    _asked = value;
    // Stays null when there is no agent, so the next call is not skipped; CreateAgent hands over
    // the stored destination later.
    _askedAgent = nullptr;
    if (Engine::NavMeshAgent* agent = navMeshAgent()) {
        if (!agent->SetDestination(destination)) {
            // A refused target gets one more try after the agent has been moved a step ahead of
            // the bot.
            agent->Warp(Position() + transform().forward());
            agent->SetDestination(destination);
        }
        _askedAgent = agent;
    }
}

void BotController::SetPointsCloud(BotPointsCloud* cloud) {
    // Entering the current cloud again keeps the target chosen at the first entry.
    if (!cloud || cloud == PointsCloud()) return;
    const int nearest = cloud->NearestIndex(Position());
    if (nearest < 0) return;  // an empty cloud: reported by the cloud, nothing to head for
    _pointsCloud = cloud;
    _pointsCloudId = cloud->id();
    SetDestination(cloud->points[static_cast<size_t>(nearest)]);
}

void BotController::SetAvoidancePriority(int priority) {
    // Clamping at 0 keeps a request apart from -1, which stands for no request.
    _avoidancePriority = std::clamp(priority, 0, 99);
    if (Engine::NavMeshAgent* agent = navMeshAgent(); agent && agent->avoidancePriority != _avoidancePriority)
        agent->SetAvoidancePriority(_avoidancePriority);
}

void BotController::Jump() {
    FindParts();
    if (characterMovement) characterMovement->Jump();
}

void BotController::OnStartGame() {
    FindParts();
    if (_level_manager)
        if (const auto* info = _level_manager->GetCurLevelInfo()) carefulBot = info->CharactersSettings.CarefulBots;
    // A second start without a finish between: begin again with a fresh agent.
    StopSteering();
    // The old routine must stop before a new one starts, or both could finish and leave the bot
    // with two agents.
    Engine::Routines::Stop(_creation);
    DestroyAgent();
    _creation = Engine::Routines::Start(this, CreateAgent());
}

void BotController::OnFinishGame() {
    // Stopped first, so a routine still waiting for the mesh cannot place an agent after the level
    // has ended.
    Engine::Routines::Stop(_creation);
    _creation = {};
    StopSteering();
    if (characterMovement) characterMovement->moveDirection = glm::vec3(0.0f);
    DestroyAgent();
    holdDistance = 0.0f;
}

void BotController::DestroyAgent() {
    if (Engine::NavMeshAgent* agent = navMeshAgent()) Engine::Destroy(agent->gameObject());
    _agent = nullptr;
    _agentId = 0;
}

void BotController::StartSteering() {
    _steering = true;
    _jump_time = 0;
    Engine::UpdateDispatcher::Add(Engine::UpdatePhase::Update, this, [this] { DecisionStep(); });
}

void BotController::StopSteering() {
    if (_steering) Engine::UpdateDispatcher::Remove(Engine::UpdatePhase::Update, this);
    _steering = false;
}

// Waits frame by frame until there is mesh within reach of the bot, so a mesh that arrives late
// only delays the start. The agent becomes a sibling of the bot, not a child, so the bot's own
// movement does not drag it along. Each early exit leaves steering off.
Engine::Routine BotController::CreateAgent() {
    Engine::NavMeshHit hit;
    while (!Engine::NavMesh::SamplePosition(Position(), hit, kSnapDistance)) co_await Engine::NextFrame();
    if (!agentPrefab.valid()) {
        Engine::Log::Error("BotController on '{0}' has no agent template; the bot stands still", gameObject().Path());
        co_return;
    }
    Engine::Transform* parent = transform().parent();
    Engine::GameObject* go = Engine::Instantiate(agentPrefab, parent, gameObject().scene());
    if (!go) co_return;
    go->transform().SetPositionAndRotation(hit.position, transform().rotation());
    auto* agent = go->GetComponent<Engine::NavMeshAgent>();
    if (!agent) {
        Engine::Log::Error("BotController on '{0}': the agent template '{1}' has no NavMeshAgent; the bot stands still",
                           gameObject().Path(), agentPrefab.name);
        Engine::Destroy(*go);
        co_return;
    }
    _agent = agent;
    _agentId = agent->id();
    // Placed after it entered the crowd at the origin of its template: put it where the bot is.
    agent->Warp(hit.position);
    if (_avoidancePriority >= 0) agent->SetAvoidancePriority(_avoidancePriority);
    if (agent->isOnNavMesh()) agent->SetDestination(destination);
    StartSteering();
}

// Chooses moveDirection first and then looks after the agent. Each upkeep case returns, so a frame
// handles one of them: off the mesh, no valid destination, on a link, or too far from the bot.
void BotController::DecisionStep() {
    Engine::NavMeshAgent* agent = navMeshAgent();
    if (!agent) {
        // The agent went without the level finishing: make another.
        StopSteering();
        _agent = nullptr;
        _agentId = 0;
        if (!Engine::Routines::IsRunning(_creation)) _creation = Engine::Routines::Start(this, CreateAgent());
        return;
    }
    CharacterMovement* movement = characterMovement;
    if (!movement || !rb) return;
    const glm::vec3 position = Position();
    const glm::vec3 forward = transform().forward();

    // 1. Jump clock.
    if (movement->IsInJump())
        _jump_time += Engine::Time::deltaTime();
    else
        _jump_time = 0;

    // 2. What the agent wants.
    const glm::vec3 dv = agent->desiredVelocity();
    const bool destinationValid = ValidTarget(agent->destination());

    // 3. Steering.
    if (movement->IsInJump() || movement->IsDashing()) {
        // A dash outside a jump has a jump time of 0 and so follows the agent throughout. In a
        // jump, 0.2 s still gives half the desired velocity, while 0.3 s gives the bot's own
        // facing.
        movement->moveDirection = _jump_time < kJumpFollowTime ? dv * 0.5f : FlatForward(transform());
    } else if (holdDistance > 0.0f) {
        // Straight at the destination (a step away), braking on the way in, and still once there.
        const glm::vec3 to(destination.x - position.x, 0.0f, destination.z - position.z);
        const float d = glm::length(to);
        // At 0.6 units from the target the direction has length 0.6 / 1.2 = 0.5, and from 1.2
        // units outwards it has length 1. The division is sound because d is at least holdDistance
        // here, which is above 0.
        movement->moveDirection = d < holdDistance ? glm::vec3(0.0f) : to / d * std::min(1.0f, d / kHoldBrakeDistance);
    } else if (dv != glm::vec3(0.0f)) {
        if (movement->OnMovedPlatform() || carefulBot) {
            Engine::NavMeshPath path;
            if (Engine::NavMesh::CalculatePath(position, destination, Engine::NavMesh::AllAreas, path)) {
                // This path starts at the bot, so its second corner is the next place to head for.
                // The vector is not normalised: its length is the distance to that corner. If no
                // path can be computed, the first corner of the agent's own path serves instead.
                if (path.corners.size() >= 2) movement->moveDirection = path.corners[1] - position;
            } else {
                agent->GetPathCorners(path);
                if (!path.corners.empty()) movement->moveDirection = path.corners[0] - position;
            }
        } else {
            movement->moveDirection = dv * 0.5f;
        }
    }

    // 4. Agent upkeep and jumps.
    if (!agent->isOnNavMesh()) {
        // Brings the agent back to the bot and tries to re-enter the mesh one step ahead; the
        // remaining checks wait for a later frame.
        agent->transform().SetPosition(position);
        agent->Warp(position + forward);
        return;
    }
    if (!destinationValid) {
        agent->SetDestination(destination);
        return;
    }
    if (agent->isOnOffMeshLink()) {
        const Engine::OffMeshLinkData link = agent->currentOffMeshLinkData();
        // Farther from the link's start, the direction chosen above stands and the leash check
        // below is not reached.
        if (glm::length(position - link.startPos) >= kLinkJumpDistance) return;
        movement->moveDirection = dv * 0.5f;
        if (movement->IsStanding() && !movement->IsInJump()) {
            Engine::Log::Info("Offmesh jump");
            movement->Jump();
        } else if (movement->IsInJump() && rb->velocity().y < kDiveFallSpeed) {
            movement->Jump();
        }
        return;
    }
    const glm::vec3 toAgent = agent->transform().position() - position;
    // The limit is squared: an offset of 1 along x and 1 along z gives exactly 2 and is tolerated,
    // while 1.5 units along one axis gives 2.25 and pulls the agent back.
    if (glm::dot(toAgent, toAgent) <= kAgentLeashSq) return;
    Engine::NavMeshHit hit;
    if (Engine::NavMesh::SamplePosition(position, hit, kSnapDistance)) agent->Warp(hit.position);
    // Measured after the warp, so this catches the case where no mesh was found near the bot or
    // the warp did not bring the agent close.
    if (glm::length(agent->transform().position() - position) > kAgentLostDistance) {
        agent->transform().SetPosition(position);
        agent->Warp(position + forward);
    }
    agent->SetDestination(destination);
    // A careful bot steers by its own path, not the agent's lead: mid-hop it only needed the agent
    // back. Pressing again there is a dive, which lays it flat and lets the agent run off once more.
    if (!movement->OnMovedPlatform() && holdDistance <= 0.0f && !(carefulBot && movement->IsInJump()))
        movement->Jump();
}

void BotController::Read(Engine::ComponentReader& r) {
    r.PrefabField("agentPrefab", agentPrefab);
    r.Field("carefulBot", carefulBot);
}

}  // namespace Kerfuzz::Character
