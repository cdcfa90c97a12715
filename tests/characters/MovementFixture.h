#pragma once
// Characters from the real template on a flat arena, with the event bus and the ground probe
// running as the game runs them.
#include <gtest/gtest.h>

#include <memory>

#include "characters/CharacterAnimation.h"
#include "characters/CharacterAnimator.h"
#include "characters/CharacterMovement.h"
#include "characters/CharacterMovementSystem.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"
#include "engine/physics/PhysicsFixture.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tweens.h"

class MovementTest : public PhysicsTest {
protected:
    using Movement = Kerfuzz::Character::CharacterMovement;
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        PhysicsTest::SetUp();
        Engine::Tweens::Install();
        Engine::SceneManager::SetAssetsRoot(KERFUZZ_ASSETS_DIR);
        container_ = std::make_unique<Engine::Container>();
        container_->BindSingle<EventManager>();
        container_->BindSingle<Kerfuzz::Character::CharacterMovementSystem>();
        Bind(*container_);
        container_->Build();
        Engine::Container* c = container_.get();
        Engine::SceneManager::SetInjector([c](Engine::Component& component) { component.Inject(*c); });
        Engine::Loop::hooks().tick.push_back([c] { c->Tick(); });
    }
    void TearDown() override {
        Engine::Tweens::Clear();
        PhysicsTest::TearDown();  // characters go before the services they hold
        Engine::SceneManager::SetInjector({});
        container_.reset();
    }

    /// More services or settings for a fixture built on this one (before the container is built).
    virtual void Bind(Engine::Container&) {}

    EventManager& bus() { return container_->Resolve<EventManager>(); }
    Kerfuzz::Character::CharacterMovementSystem& system() {
        return container_->Resolve<Kerfuzz::Character::CharacterMovementSystem>();
    }

    /// A character from assets/prefabs/Character.json standing at `position`.
    Movement& Spawn(const glm::vec3& position, const glm::quat& rotation = glm::quat(1, 0, 0, 0)) {
        static const Engine::Prefab prefab = Engine::Prefab::Load("Character");
        Engine::GameObject* go = Engine::Instantiate(prefab, position, rotation);
        EXPECT_NE(go, nullptr);
        return *go->GetComponent<Movement>();
    }
    /// The level starts: bodies become dynamic; then the characters settle on their feet.
    void StartLevel(float settle = 0.5f) {
        bus().Send(Kerfuzz::Event::StartLevel{});
        RunFor(settle);
    }
    static void RunFor(float seconds) {
        Engine::Loop::RunFrames(static_cast<int>(std::lround(seconds / kFrame)), kFrame);
    }
    static glm::vec3 Planar(const glm::vec3& v) { return {v.x, 0.0f, v.z}; }

    /// Gives the character an animator playing one-second test clips, so requests can be watched.
    static GameWorld::Characters::CharacterAnimator& Animate(Movement& m) {
        using namespace GameWorld::Characters;
        auto& body = Engine::GameObject::Create("Body");
        body.transform().SetParent(&m.transform(), false);
        body.SetActive(false);
        body.AddComponent<Engine::MeshRenderer>();
        auto& animator = body.AddComponent<CharacterAnimator>();
        for (CharacterAnimation* a : TestClips()) animator.animations.push_back(a);
        body.SetActive(true);
        m.characterAnimators = {&animator};
        return animator;
    }
    /// One-second clips of every type the template names (the emotion lasts two seconds).
    static const std::vector<GameWorld::Characters::CharacterAnimation*>& TestClips() {
        using namespace GameWorld::Characters;
        static const std::vector<CharacterAnimation*> clips = [] {
            std::vector<CharacterAnimation*> out;
            for (const char* type : {"Idle", "Walk", "Run", "JumpStart", "JumpLoop", "JumpEnd", "Desh", "Hit", "Fallen",
                                     "Emotion", "IdleStart1", "IdleStart2", "IdleStart3"}) {
                auto made = std::make_unique<CharacterAnimation>();
                made->SetName(std::string("MovementTest") + type);
                made->type = CharacterAnimationType::Get(type);
                made->slice = {0.0f, 0.1f, std::string(type) == "Emotion" ? 2.0f : 1.0f, true};
                out.push_back(CharacterAnimation::Add(std::move(made)));
            }
            return out;
        }();
        return clips;
    }
    static std::string Shown(const GameWorld::Characters::CharacterAnimator& a) {
        const auto* d = a.CurrentAnimation();
        return d && d->animation && d->animation->type ? d->animation->type->name() : "";
    }

    std::unique_ptr<Engine::Container> container_;
};
