/*
 * Puts whatever enters the trigger back at the spawn point, and scores when that object is the
 * ball. OnTriggerEnter settles which object to move, moves it in the way that suits its
 * components, then counts, updates the text and raises OnGoal, so listeners find the ball already
 * moved and Goals() already raised.
 */
#include "levels/RespawnZone.h"

#include <nlohmann/json.hpp>
#include <string>

#include "characters/ICharacter.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"

KERFUZZ_COMPONENT(RespawnZone);

namespace {
// The football is known by its navigation obstacle component.
bool IsBall(const Engine::GameObject& go) {
    for (const auto& c : go.components())
        if (!c->IsDestroyed() && c->TypeName() == "BallNavigationObstacle") return true;
    return false;
}
}  // namespace

void RespawnZone::OnTriggerEnter(Engine::Collider& other) {
    Engine::GameObject& go = other.attachedRigidbody() ? other.attachedRigidbody()->gameObject() : other.gameObject();
    const glm::vec3 at = spawnPoint.Position();
    // The character test comes first, so a character that also has a rigid body is still moved
    // through its own interface. A plain body loses both velocities, or it would arrive still
    // flying.
    if (auto* character = go.GetComponent<Kerfuzz::Character::ICharacter>()) {
        character->SetPosition(at);
    } else if (auto* rb = go.GetComponent<Engine::Rigidbody>()) {
        rb->SetVelocity(glm::vec3(0.0f));
        rb->SetAngularVelocity(glm::vec3(0.0f));
        rb->SetPosition(at);
        go.transform().SetPosition(at);
    } else {
        go.transform().SetPosition(at);
    }
    if (!IsBall(go)) return;
    ++_goals;
    if (text) text->text = std::to_string(_goals);
    OnGoal.Invoke();
}

void RespawnZone::Read(Engine::ComponentReader& r) {
    if (auto it = r.fields().find("spawnPoint"); it != r.fields().end())
        Kerfuzz::Level::LevelPoint::Read(r, "spawnPoint", *it, spawnPoint);
    r.Ref("text", text);
}
