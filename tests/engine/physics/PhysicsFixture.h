/*
 * Prepares a reset engine for physics tests and records the notifications that objects receive. A
 * test places objects with the static builders, adds a PhysicsRecorder where callbacks matter, and
 * advances the simulation with Steps; the recorder then answers by count or first entry. Engine
 * state is global, so it is reset both before and after a test.
 */
#pragma once
// A clean engine with the physics world installed, and builders for the usual test objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/PhysicsSettings.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/routines/Routines.h"

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        Engine::PhysicsSettings::SetGravity({0.0f, -9.81f, 0.0f});
        Engine::Physics::Install();
    }
    // Objects are cleared first, so colliders and bodies are taken down while the physics world
    // still exists. Gravity is a global setting and is put back in case the test changed it.
    void TearDown() override {
        Reset();
        Engine::Physics::Shutdown();
        Engine::PhysicsSettings::SetGravity({0.0f, -9.81f, 0.0f});
    }
    static void Reset() {
        Engine::SceneManager::Reset();
        Engine::World::Get().Clear();
        Engine::Routines::Clear();
        Engine::UpdateDispatcher::Clear();
        Engine::Loop::Reset();
        Engine::Time::Reset();
    }

    /// Frames of exactly one physics step each.
    static void Steps(int n) { Engine::Loop::RunFrames(n, 0.02f); }

    // A mass of zero, the default, adds no Rigidbody, so the box stays a fixed obstacle. A
    // positive mass makes it a body.
    static Engine::GameObject& Box(const std::string& name, const glm::vec3& position, const glm::vec3& size,
                                   float mass = 0.0f) {
        auto& go = Engine::GameObject::Create(name);
        go.transform().SetPosition(position);
        go.AddComponent<Engine::BoxCollider>().SetSize(size);
        if (mass > 0) go.AddComponent<Engine::Rigidbody>().SetMass(mass);
        return go;
    }
    static Engine::GameObject& Ground(float top = 0.0f, float extent = 100.0f) {
        // The slab is 1 thick, so its centre goes half a unit below the requested top face.
        return Box("Ground", {0.0f, top - 0.5f, 0.0f}, {extent, 1.0f, extent});
    }
    static Engine::GameObject& Ball(const std::string& name, const glm::vec3& position, float radius, float mass) {
        auto& go = Engine::GameObject::Create(name);
        go.transform().SetPosition(position);
        go.AddComponent<Engine::SphereCollider>().SetRadius(radius);
        if (mass > 0) go.AddComponent<Engine::Rigidbody>().SetMass(mass);
        return go;
    }
};

/// Writes down every physics notification its object receives.
class PhysicsRecorder : public Engine::Component {
public:
    struct Entry {
        std::string what;   // "trigger enter", "collision stay", ...
        std::string other;  // the other object's name
        // Filled in for collision entries only; trigger entries hold a default Collision.
        Engine::Collision collision;
    };
    std::vector<Entry> entries;

    // Without `other`, entries from every partner are counted.
    int Count(const std::string& what, const std::string& other = "") const {
        int n = 0;
        for (const auto& e : entries)
            if (e.what == what && (other.empty() || e.other == other)) ++n;
        return n;
    }
    // The pointer leads into `entries`, so a later notification that grows the vector can
    // invalidate it. Returns null when nothing matches.
    const Entry* First(const std::string& what) const {
        for (const auto& e : entries)
            if (e.what == what) return &e;
        return nullptr;
    }

    void OnTriggerEnter(Engine::Collider& c) override { Add("trigger enter", c); }
    void OnTriggerStay(Engine::Collider& c) override { Add("trigger stay", c); }
    void OnTriggerExit(Engine::Collider& c) override { Add("trigger exit", c); }
    void OnCollisionEnter(const Engine::Collision& c) override { Add("collision enter", c); }
    void OnCollisionStay(const Engine::Collision& c) override { Add("collision stay", c); }
    void OnCollisionExit(const Engine::Collision& c) override { Add("collision exit", c); }

private:
    void Add(const char* what, Engine::Collider& c) { entries.push_back({what, c.gameObject().name(), {}}); }
    // The name is copied as text and stays readable after the other object is gone. Pointers
    // inside the stored Collision do not have that protection.
    void Add(const char* what, const Engine::Collision& c) { entries.push_back({what, c.gameObject->name(), c}); }
};
