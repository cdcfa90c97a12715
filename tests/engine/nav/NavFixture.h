#pragma once
// A clean engine and a small course: two pads with a 2-unit gap between them along x, and builders
// for surfaces, links and agents.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/OffMeshLink.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/routines/Routines.h"

class NavTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        Reset();
        Engine::Physics::Shutdown();
    }
    static void Reset() {
        Engine::SceneManager::Reset();
        Engine::World::Get().Clear();
        Engine::Routines::Clear();
        Engine::UpdateDispatcher::Clear();
        Engine::Loop::Reset();
        Engine::Time::Reset();
    }
    static void Frames(int n) { Engine::Loop::RunFrames(n, 1.0f / 60.0f); }

    /// A box whose top face is at `top`, centred on (x, z).
    static Engine::GameObject& Block(const std::string& name, Engine::Transform* parent, glm::vec3 center, glm::vec3 size) {
        auto& go = Engine::GameObject::Create(name);
        if (parent) go.transform().SetParent(parent);
        go.transform().SetPosition(center);
        go.AddComponent<Engine::BoxCollider>().SetSize(size);
        return go;
    }

    /// Pads from x=-10 to -1 and from 1 to 10, 6 wide, tops at y=0; a surface on "Course" (not built yet).
    Engine::NavMeshSurface& GapCourse() {
        course = &Engine::GameObject::Create("Course");
        Block("PadA", &course->transform(), {-5.5f, -0.5f, 0}, {9, 1, 6});
        Block("PadB", &course->transform(), {5.5f, -0.5f, 0}, {9, 1, 6});
        auto& s = course->AddComponent<Engine::NavMeshSurface>();
        s.buildOnStart = false;
        return s;
    }
    Engine::OffMeshLink& Link(glm::vec3 from, glm::vec3 to, bool bidirectional = false) {
        auto& go = Engine::GameObject::Create("Link");
        go.transform().SetParent(&course->transform());
        auto& l = go.AddComponent<Engine::OffMeshLink>();
        l.startPoint = from;
        l.endPoint = to;
        l.biDirectional = bidirectional;
        return l;
    }
    static Engine::NavMeshAgent& Agent(glm::vec3 at, float speed = 3.0f) {
        auto& go = Engine::GameObject::Create("Agent");
        go.transform().SetPosition(at);
        auto& a = go.AddComponent<Engine::NavMeshAgent>();
        a.SetSpeed(speed);
        a.acceleration = 50.0f;
        return a;
    }
    static bool OnMesh(glm::vec3 p, float within = 0.5f) {
        Engine::NavMeshHit hit;
        return Engine::NavMesh::SamplePosition(p, hit, within);
    }

    Engine::GameObject* course = nullptr;
};
