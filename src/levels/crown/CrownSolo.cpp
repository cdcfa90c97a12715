/*
 * Passes a crown from wearer to wearer on touch and steers a bot that wears it. Trigger contacts
 * lead to ChangeOwner, which parents the crown to the new wearer, sends the stun, shows the burst
 * and starts the cool-down. Each frame WayPointStep moves a bot wearer on to another way point,
 * while Flee, called from outside, may choose a different one; both share _cur_way_point_num.
 * Wearer and bot are kept as a pointer with an object id, and are read through Owner and
 * BotWearer, which check the id first.
 */
#include "levels/crown/CrownSolo.h"

#include <algorithm>
#include <limits>

#include "characters/BotController.h"
#include "characters/ICharacter.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/physics/Collider.h"

KERFUZZ_COMPONENT(CrownSolo);

using Kerfuzz::Character::BotController;
using Kerfuzz::Character::ICharacter;

void CrownSolo::Inject(Engine::Container& c) { _event_manager = c.TryResolve<EventManager>(); }

void CrownSolo::Read(Engine::ComponentReader& r) {
    r.Field("spherecastRadius", spherecastRadius);
    r.Ref("changeOwnerFx", changeOwnerFx);
    Kerfuzz::Level::LevelPoint::ReadList(r, "wayPoints", wayPoints);
}

ICharacter* CrownSolo::Owner() const {
    // The wearer's object may be gone (a character removed from the session): then nobody wears it.
    return _owner && Engine::World::Get().IsAlive(_owner_id) ? _owner : nullptr;
}

// Pointer and id must change together: Owner tests the id, so a pointer to a freed character is
// not followed.
void CrownSolo::SetOwner(ICharacter* owner) {
    _owner = owner;
    _owner_id = owner ? owner->gameObject().id() : 0;
}

BotController* CrownSolo::BotWearer() const {
    return _bot_controller && Engine::World::Get().IsAlive(_bot_id) ? _bot_controller : nullptr;
}

void CrownSolo::OnDestroy() { Engine::Routines::StopAll(this); }

void CrownSolo::OnTriggerEnter(Engine::Collider& other) { ChangeOwner(other); }
// Enter alone is not enough. A character already touching when the cool-down ends or play begins
// causes no new entry, and takes the crown here.
void CrownSolo::OnTriggerStay(Engine::Collider& other) { ChangeOwner(other); }

void CrownSolo::Attach(ICharacter* character) {
    SetOwner(character);
    Engine::Transform& t = transform();
    // The parent is set before the local pose, so the offset counts from the new wearer. The
    // quaternion is written w first, which makes it the identity.
    t.SetParent(&character->gameObject().transform(), false);
    t.SetLocalPosition(kWearOffset);
    t.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

// The way point number is left alone. From its initial -1, the first WayPointStep in play picks a
// point for a bot wearer.
void CrownSolo::SetOwnerForce(ICharacter* character) {
    if (!character) return;
    Attach(character);
    BotController* bot = character->gameObject().GetComponent<BotController>();
    _bot_controller = bot;
    _bot_id = bot ? bot->gameObject().id() : 0;
}

void CrownSolo::ChangeOwner(Engine::Collider& collider) {
    if (!_can_change_owner || !_in_play) return;
    Engine::GameObject& go = collider.gameObject();
    ICharacter* owner = Owner();
    if (owner && &owner->gameObject() == &go) return;
    if (go.GetComponentInChildren<CrownSolo>(true)) return;  // one crown per character
    auto* character = go.GetComponent<ICharacter>();
    if (!character) return;

    Attach(character);
    Engine::Log::Info("{0}: now worn by {1}", gameObject().name(), go.name());
    // Sent after Attach, so the stun is centred on the crown at its new wearer.
    if (_event_manager)
        _event_manager->Send(Kerfuzz::Character::StunCharacters{.Position = transform().position(), .Radius = kStunRadius});
    if (changeOwnerFx) {
        if (Engine::GameObject* fx = Engine::Instantiate(*changeOwnerFx, nullptr)) {
            Engine::Transform& ft = fx->transform();
            ft.SetPosition(go.transform().position());
            ft.SetRotation(go.transform().rotation());
            ft.SetLocalScale(ft.localScale() * 2.0f);
            fx->SetActive(true);
            Engine::Destroy(*fx, 3.0f);
        }
    }
    if (auto* bot = go.GetComponent<BotController>()) {
        _bot_controller = bot;
        _bot_id = go.id();
        _cur_way_point_num = 0;
        SendBotToWayPoint();
    } else {
        // This has to come before the cool-down is started below, or it would stop that routine as
        // well.
        Engine::Routines::StopAll(this);
        _bot_controller = nullptr;
        _bot_id = 0;
        _cur_way_point_num = -1;
    }
    Engine::Routines::Start(this, CoolDown(), "CrownCoolDown");
}

Engine::Routine CrownSolo::CoolDown() {
    _can_change_owner = false;
    co_await Engine::WaitForSeconds{kCoolDown};
    _can_change_owner = true;
}

void CrownSolo::SendBotToWayPoint() {
    BotController* bot = BotWearer();
    if (!bot || wayPoints.empty()) return;
    // The upper bound has to be exclusive, as the result is used as an index. The same point may
    // be drawn again; if the crown is still within reach of it, the next frame draws anew.
    _cur_way_point_num = Engine::Random::Range(0, static_cast<int>(wayPoints.size()));
    bot->SetDestination(wayPoints[static_cast<size_t>(_cur_way_point_num)].Position());
}

void CrownSolo::Update() { WayPointStep(); }

void CrownSolo::WayPointStep() {
    if (!_in_play || !BotWearer() || wayPoints.empty()) return;
    if (_cur_way_point_num < 0 || _cur_way_point_num >= static_cast<int>(wayPoints.size())) {
        SendBotToWayPoint();
        return;
    }
    const glm::vec3 target = wayPoints[static_cast<size_t>(_cur_way_point_num)].Position();
    if (glm::distance(transform().position(), target) < kWayPointReach) SendBotToWayPoint();
}

int CrownSolo::Flee(const std::vector<glm::vec3>& chasers) {
    BotController* bot = BotWearer();
    if (!_in_play || !bot || wayPoints.empty()) return -1;
    const double now = Engine::Time::timeAsDouble();
    // Between two looks the answer is -1 although the bot keeps its present way point.
    if (now < _flee_think_at) return -1;
    _flee_think_at = now + kFleeThink;
    const glm::vec3 me = bot->transform().position();
    auto flat = [](glm::vec3 v) {
        v.y = 0.0f;
        return v;
    };
    const glm::vec3* nearest = nullptr;
    // Starting at kFleeDistance makes the search pass over chasers at that distance or beyond.
    float nearestD = kFleeDistance;
    for (const glm::vec3& c : chasers) {
        const float d = glm::length(flat(c - me));
        if (d < nearestD) nearestD = d, nearest = &c;
    }
    if (!nearest) return -1;  // nobody close: roam
    // This unit vector points from the wearer to the nearest chaser. One standing on the same spot
    // gives no direction, so the zero vector rules out no way point.
    const glm::vec3 away = nearestD > 1e-4f ? flat(*nearest - me) / nearestD : glm::vec3(0.0f);
    int best = -1;
    float bestScore = -std::numeric_limits<float>::max();
    for (size_t i = 0; i < wayPoints.size(); ++i) {
        const glm::vec3 wp = wayPoints[i].Position();
        const glm::vec3 to = flat(wp - me);
        const float dist = glm::length(to);
        // Skipping near points also keeps the division by dist below away from zero.
        if (dist < kWayPointReach) continue;  // there already
        // Not past the nearest chaser: the way out leads away from it.
        if (glm::dot(to / dist, away) > 0.3f) continue;
        float clearance = std::numeric_limits<float>::max();
        for (const glm::vec3& c : chasers) clearance = std::min(clearance, glm::length(flat(wp - c)));
        // Distance to run costs a quarter of its length. A point 10 from its closest chaser and 8
        // away scores 8; one with 9 and 2 scores 8.5 and wins.
        const float score = clearance - 0.25f * dist;
        if (score > bestScore) bestScore = score, best = static_cast<int>(i);
    }
    // With no fitting point the bot keeps its old route, and an unchanged choice does not send the
    // destination again.
    if (best < 0 || best == _cur_way_point_num) return best;
    _cur_way_point_num = best;
    bot->SetDestination(wayPoints[static_cast<size_t>(best)].Position());
    return best;
}
