#pragma once
// A bot's brain. The bot does not walk a path itself: at level start it places a navigation agent
// (a copy of agentPrefab) on the mesh beside it, gives the agent its destination and then chases the
// agent's desired velocity through CharacterMovement::moveDirection, hopping, jumping over links and
// pulling the agent back whenever the two drift apart. Careful bots (and any bot on a moving
// platform) steer along a freshly computed path instead. Destinations come from the level: its
// controller sets Destination, or BotPointsCloud triggers hand out their nearest point.
//
// Scene data: "agentPrefab" (prefab name, e.g. "BotAgent"), "carefulBot" (bool; replaced at level
// start by the level's CharactersSettings.CarefulBots).
#include <cstdint>
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneLoader.h"
#include "engine/routines/Routines.h"

class EventManager;

namespace Engine {
class NavMeshAgent;
class Rigidbody;
}  // namespace Engine

namespace Kerfuzz::Level {
class LevelManager;
}

namespace Kerfuzz::Character {

class BotPointsCloud;
class CharacterMovement;

class BotController final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(BotController)

    /// How far from the bot (or a destination) the mesh is searched, units.
    static constexpr float kSnapDistance = 5.0f;
    /// Squared distance between bot and agent tolerated while walking.
    static constexpr float kAgentLeashSq = 2.0f;
    /// Beyond this the agent is brought back to the bot itself, units.
    static constexpr float kAgentLostDistance = 10.0f;
    /// The bot jumps a link once this close to its start, units.
    static constexpr float kLinkJumpDistance = 0.5f;
    /// In a jump, the agent's lead is followed this long, then the bot's own facing, seconds.
    static constexpr float kJumpFollowTime = 0.25f;
    /// Falling faster than this (units/s, downwards) on a link turns the jump into a dive.
    static constexpr float kDiveFallSpeed = -0.5f;
    /// A target asked for again within this of the last one keeps the agent's path, units.
    static constexpr float kRetargetDistance = 0.1f;

    Engine::Prefab agentPrefab;
    bool carefulBot = false;
    /// Above 0: the bot steers straight at its destination, slowing within kHoldBrakeDistance, stands
    /// still within this flat distance of it, and never hops to free itself (set by levels where every
    /// stray step costs, e.g. vanishing tiles; cleared when the level finishes).
    float holdDistance = 0.0f;
    /// Holding bots slow down within this distance of their destination, units.
    static constexpr float kHoldBrakeDistance = 1.2f;
    CharacterMovement* characterMovement = nullptr;
    Engine::Rigidbody* rb = nullptr;

    /// The agent of the current level, or null (none yet, or it is gone).
    Engine::NavMeshAgent* navMeshAgent() const;
    /// The current target, already on the mesh when one was near.
    const glm::vec3& Destination() const { return destination; }
    /// Snaps `value` to the mesh (within 5 units) and hands it to the agent, if there is one.
    void SetDestination(const glm::vec3& value);
    /// The cloud the bot entered last, or null (none, or it is gone).
    BotPointsCloud* PointsCloud() const;
    /// Entering a cloud other than the current one targets its point nearest the bot.
    void SetPointsCloud(BotPointsCloud* cloud);
    /// Avoidance priority of the agent (0 most important .. 99); kept until the agent exists.
    void SetAvoidancePriority(int priority);
    int AvoidancePriority() const { return _avoidancePriority; }
    /// The per-frame decision step is running (the agent exists and the level has not finished).
    bool IsSteering() const { return _steering; }

    /// Level objects make the bot jump (or dive, when already jumping).
    void Jump();

    void OnStartGame();
    void OnFinishGame();

    void Inject(Engine::Container& c) override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Read(Engine::ComponentReader& reader) override;

private:
    Engine::Routine CreateAgent();
    void DecisionStep();
    void StartSteering();
    void StopSteering();
    void FindParts();
    void DestroyAgent();
    glm::vec3 Position() const;

    glm::vec3 destination{0.0f};
    glm::vec3 _asked{0.0f};                         // the last target asked for, before snapping
    const Engine::NavMeshAgent* _askedAgent = nullptr;  // the agent it was handed to
    BotPointsCloud* _pointsCloud = nullptr;
    uint64_t _pointsCloudId = 0;
    Engine::NavMeshAgent* _agent = nullptr;
    uint64_t _agentId = 0;
    float _jump_time = 0.0f;
    int _avoidancePriority = -1;  // none asked for: the template's own
    bool _steering = false;
    bool _subscribed = false;
    Engine::RoutineId _creation;
    EventManager* _eventManager = nullptr;
    Kerfuzz::Level::LevelManager* _level_manager = nullptr;
};

}  // namespace Kerfuzz::Character
