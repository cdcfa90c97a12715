/*
 * Takes one floor tile from standing to gone. Once the level has started, a collision or a Touch
 * call leads to Vanish, as does the start itself with destroyOnStart. Vanish works once per tile
 * and starts three routines side by side: one whitens the mesh, one dips it, and one switches the
 * object off and raises OnDeactivate. Separately, a bot entering the helper's trigger gets a
 * standing neighbour as its destination. Until OnLevelStarted runs, _game_started holds back both
 * touches and trigger entries.
 */
#include "levels/hexagon/Hexagon.h"

#include <cmath>

#include "characters/BotController.h"
#include "characters/CharacterMovement.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/routines/Routines.h"
#include "levels/hexagon/HexTriggerHelper.h"

KERFUZZ_COMPONENT(Hexagon);

namespace {
// Both are absolute local positions of the mesh, not offsets from where it starts.
const glm::vec3 kDip{0.0f, -0.15f, 0.0f};
const glm::vec3 kRest{0.0f, -0.05f, 0.0f};
const glm::vec4 kWhite{1.0f};

// Drops the height, so that angles between directions are measured on the ground plane alone.
glm::vec3 Flat(glm::vec3 v) {
    v.y = 0.0f;
    return v;
}
}  // namespace

void Hexagon::Read(Engine::ComponentReader& r) {
    r.Ref("mesh", mesh);
    r.Field("stepRaycastPoints", stepRaycastPoints);
    r.Field("jumpRaycastPoints", jumpRaycastPoints);
    r.Field("destroyOnStart", destroyOnStart);
    r.Field("deactivateTime", deactivateTime);
    r.Ref("triggerHelper", triggerHelper);
    r.RefList("_step_pathes", _step_pathes);
    r.RefList("_jump_pathes", _jump_pathes);
}

void Hexagon::Awake() {
    // A non-zero id means the listener is already attached, so a repeated Awake adds no second
    // one.
    if (triggerHelper && !_helperListener)
        _helperListener = triggerHelper->TriggerEnter.AddListener([this](Engine::Collider& c) { OnTriggerHelperEnter(c); });
    // Covers a bus set before Awake; Subscribe returns at once if Init has already done the work.
    if (_event_manager) Subscribe();
}

void Hexagon::Init(EventManager* eventManager) {
    // Has to run before the pointer is replaced, because OnDestroy unsubscribes through the old
    // _event_manager. It also clears _subscribed, without which Subscribe would return early.
    if (_subscribed && eventManager != _event_manager) OnDestroy();  // moving to another bus
    _event_manager = eventManager;
    Subscribe();
}

void Hexagon::Subscribe() {
    // The bus refuses a second subscription of the same handler: the tile listens once.
    if (_subscribed || !_event_manager) return;
    _event_manager->Subscribe<Kerfuzz::Event::StartLevel>(this, &Hexagon::OnLevelStarted);
    _event_manager->Subscribe<Kerfuzz::Event::FinishLevel>(this, &Hexagon::OnFinishLevel);
    _subscribed = true;
}

void Hexagon::OnDestroy() {
    if (_subscribed && _event_manager) {
        _event_manager->Unsubscribe<Kerfuzz::Event::StartLevel>(this, &Hexagon::OnLevelStarted);
        _event_manager->Unsubscribe<Kerfuzz::Event::FinishLevel>(this, &Hexagon::OnFinishLevel);
    }
    _subscribed = false;
}

void Hexagon::OnLevelStarted() {
    _game_started = true;
    if (destroyOnStart) Vanish();
}

void Hexagon::OnFinishLevel() { _game_started = false; }

void Hexagon::OnCollisionEnter(const Engine::Collision&) {
    if (_game_started) Vanish();
}

void Hexagon::Touch() {
    if (_game_started) Vanish();
}

void Hexagon::Vanish() {
    // The first touch decides when the tile goes; later touches change nothing.
    if (!_isActive || !gameObject().activeInHierarchy()) return;
    // Falls at once, not when the tile disappears, so Guide on other tiles already passes over
    // this one while it is still fading.
    _isActive = false;
    _touchedAt = Engine::Time::timeAsDouble();
    // Besides skipping the show, this branch keeps a zero time away from Whiten and Sink, which
    // divide by it.
    if (deactivateTime <= 0.0f) {
        // No time to show anything: the end state at once.
        if (mesh) {
            Engine::MaterialPropertyBlock block;
            mesh->GetPropertyBlock(block);
            block.SetColor("_Color", kWhite);
            mesh->SetPropertyBlock(block);
            mesh->transform().SetLocalPosition(kRest);
        }
        // Switched off before the event, so listeners find the tile already inactive; Disappear
        // keeps the same order.
        gameObject().SetActive(false);
        OnDeactivate.Invoke();
        return;
    }
    Engine::Routines::Start(this, Disappear(deactivateTime), "HexDisappear");
    Engine::Routines::Start(this, Whiten(deactivateTime), "HexWhiten");
    Engine::Routines::Start(this, Sink(deactivateTime), "HexSink");
}

Engine::Routine Hexagon::Disappear(float time) {
    co_await Engine::WaitForSeconds{time};
    gameObject().SetActive(false);  // ends the other two routines
    OnDeactivate.Invoke();
}

Engine::Routine Hexagon::Whiten(float time) {
    if (!mesh) co_return;
    // Through the renderer's own property block: the other tiles share the material.
    Engine::MaterialPropertyBlock block;
    mesh->GetPropertyBlock(block);
    const int colorId = Engine::Shader::PropertyToID("_Color");
    // A renderer without a colour of its own in the block starts from white, so its fade shows no
    // change.
    const glm::vec4 from = block.Has(colorId) ? block.GetColor(colorId) : kWhite;
    // t is the share of the time gone by: with a time of 2 s and frames of 0.5 s it runs 0, 0.25,
    // 0.5, 0.75, 1.
    for (float t = 0.0f; t <= 1.0f; t += Engine::Time::deltaTime() / time) {
        block.SetColor("_Color", from + (kWhite - from) * t);
        mesh->SetPropertyBlock(block);
        co_await Engine::NextFrame();
    }
}

Engine::Routine Hexagon::Sink(float time) {
    if (!mesh) co_return;
    Engine::Transform& t = mesh->transform();
    const glm::vec3 from = t.localPosition();
    // The factor 2 gives each half of the movement half of the time: with a time of 1 s, s reaches
    // 1 after about 0.5 s.
    for (float s = 0.0f; s <= 1.0f; s += 2.0f * Engine::Time::deltaTime() / time) {
        t.SetLocalPosition(from + (kDip - from) * s);
        co_await Engine::NextFrame();
    }
    // Unlike the way down, each step starts from the current position, so s is the share of the
    // remaining gap that is closed. With 0.1 left and s at 0.5, 0.05 remains after the frame.
    for (float s = 0.0f; s <= 1.0f; s += 2.0f * Engine::Time::deltaTime() / time) {
        t.SetLocalPosition(t.localPosition() + (kRest - t.localPosition()) * s);
        co_await Engine::NextFrame();
    }
}

void Hexagon::OnTriggerHelperEnter(Engine::Collider& other) {
    if (!_game_started || pilot) return;
    auto* bot = other.gameObject().GetComponent<Kerfuzz::Character::BotController>();
    if (!bot) return;
    // The upper end of the integer range is left out, so the draw is 0 or 1.
    Guide(*bot, Engine::Random::Range(0, 2));
}

// Checks neither _game_started nor pilot, so a direct call steers the bot in any state of the
// level. When no suitable neighbour stands, it returns null and leaves the bot's destination
// alone.
Hexagon* Hexagon::Guide(Kerfuzz::Character::BotController& bot, int draw) {
    const Engine::Transform& self = bot.transform();
    const glm::vec3 forward = Flat(self.forward());
    const glm::vec3 at = self.position();
    // The standing tile best aligned with where the bot faces: a scan for the smallest angle (an exact
    // comparison, so nearly equal angles never tie by rounding).
    auto best = [&](const std::vector<Hexagon*>& tiles) -> Hexagon* {
        Hexagon* found = nullptr;
        float bestAngle = 0.0f;
        for (Hexagon* h : tiles) {
            if (!h || !h->IsActive() || !h->gameObject().activeInHierarchy()) continue;
            const glm::vec3 to = Flat(h->transform().position() - at);
            const float lf = glm::length(forward), lt = glm::length(to);
            // The clamp keeps rounding from pushing the cosine past 1, where acos gives no number.
            // Facing (0, 0, 1) with a tile towards (1, 0, 1), the cosine is 1 / 1.414 and the
            // angle 45 degrees. A tile right at the bot's position has no direction and counts as
            // angle 0.
            const float angle =
                lf > 1e-6f && lt > 1e-6f ? std::acos(glm::clamp(glm::dot(forward, to) / (lf * lt), -1.0f, 1.0f)) : 0.0f;
            if (!found || angle < bestAngle) {
                found = h;
                bestAngle = angle;
            }
        }
        return found;
    };
    Hexagon* target = nullptr;
    // Only this draw has a fallback: a step is preferred, then a jump neighbour. The other draw
    // never looks at the step neighbours.
    if (draw == 1) {
        target = best(_step_pathes);
        if (!target) target = best(_jump_pathes);
    } else {
        target = best(_jump_pathes);
        // The size counts every entry of the list, vanished tiles included, so it does not shrink
        // as the floor goes. Twelve entries allow a jump, eleven do not.
        if (target && static_cast<int>(_jump_pathes.size()) > kJumpNeighboursToJump) {
            bot.SetDestination(target->transform().position());
            // A second jump in the air is a dive, flat out in whatever way the bot faces: only from its feet.
            const auto* movement = bot.characterMovement;
            if (!movement || (!movement->IsInJump() && !movement->IsDashing())) bot.Jump();
            return target;
        }
    }
    // Reached with draw 1, or with draw 0 on a tile that has too few jump neighbours: the bot gets
    // its destination without a jump.
    if (target) bot.SetDestination(target->transform().position());
    return target;
}
