#pragma once
// One crown of the crown-tag level. A character without a crown takes it by touching its wearer (the
// crown's trigger rides on the wearer's head); the change stuns everyone within 2 units and the
// crown then stays put for 3 seconds. A bot wearing it runs between the crown's way points.
//
// Crowns change hands only while the level is in play (the controller says when), so nobody takes
// one during the countdown while the characters stand side by side on their start positions.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/routines/Routines.h"
#include "levels/LevelPoint.h"

class EventManager;

namespace Engine {
class Collider;
class GameObject;
}  // namespace Engine

namespace Kerfuzz::Character {
class BotController;
class ICharacter;
}  // namespace Kerfuzz::Character

class CrownSolo final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(CrownSolo)

    /// Seconds after a change during which the crown cannot change again.
    static constexpr float kCoolDown = 3.0f;
    /// Radius of the stun sent when the crown changes hands, units.
    static constexpr float kStunRadius = 2.0f;
    /// A bot wearer picks a new way point once the crown is this close to its current one, units.
    static constexpr float kWayPointReach = 3.0f;
    /// A bot wearer runs from crownless characters closer than this, units.
    static constexpr float kFleeDistance = 8.0f;
    /// Seconds between two looks round of a fleeing bot wearer.
    static constexpr float kFleeThink = 0.25f;
    /// Where the crown sits on its wearer, local to the wearer's object.
    static constexpr glm::vec3 kWearOffset{0.0f, 1.0f, 0.0f};

    /// The wearer, or null for a crown nobody wears.
    Kerfuzz::Character::ICharacter* Owner() const;
    void SetOwner(Kerfuzz::Character::ICharacter* owner);

    float spherecastRadius = 10.0f;
    /// Template object of the burst shown when the crown changes hands (an inactive object of the
    /// level scene), or null for none.
    Engine::GameObject* changeOwnerFx = nullptr;
    /// Places a bot wearer runs between.
    std::vector<Kerfuzz::Level::LevelPoint> wayPoints;

    void Inject(Engine::Container& c) override;
    void Read(Engine::ComponentReader& r) override;
    void OnDestroy() override;
    void OnTriggerEnter(Engine::Collider& other) override;
    void OnTriggerStay(Engine::Collider& other) override;
    void Update() override;

    /// Gives the crown to `character` without stun, burst, cool-down or way point (the level's set-up).
    void SetOwnerForce(Kerfuzz::Character::ICharacter* character);
    /// A collider touches the crown: its character takes the crown when the rules allow.
    void ChangeOwner(Engine::Collider& collider);
    /// Whether touches may take the crown (the level is running).
    void SetInPlay(bool inPlay) { _in_play = inPlay; }
    bool CanChangeOwner() const { return _can_change_owner; }
    /// A bot wearer with chasers (`chasers`: where the crownless characters are) closer than
    /// kFleeDistance runs for the way point farthest from them that does not lead towards the
    /// nearest; otherwise it roams. Returns the way point chosen now, or -1.
    int Flee(const std::vector<glm::vec3>& chasers);
    /// The way point a bot wearer is heading for, -1 when none.
    int CurWayPointNum() const { return _cur_way_point_num; }

private:
    void SendBotToWayPoint();
    void WayPointStep();
    void Attach(Kerfuzz::Character::ICharacter* character);
    Engine::Routine CoolDown();
    Kerfuzz::Character::BotController* BotWearer() const;

    Kerfuzz::Character::ICharacter* _owner = nullptr;
    uint64_t _owner_id = 0;
    EventManager* _event_manager = nullptr;
    Kerfuzz::Character::BotController* _bot_controller = nullptr;
    uint64_t _bot_id = 0;
    bool _can_change_owner = true;
    bool _in_play = false;
    int _cur_way_point_num = -1;
    double _flee_think_at = 0;
    glm::vec3 _bot_direction{0.0f};
};
