#pragma once
// Bots from the real character template on a small course with a navigation mesh: a floor from
// x=-20 to -1, a 2-unit gap, and a floor from 1 to 20, 8 wide, tops at y=0. Optionally a one-way
// link over the gap.
#include <nlohmann/json.hpp>
#include <string>

#include "characters/BotController.h"
#include "characters/BotPointsCloud.h"
#include "characters/MovementFixture.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"

class BotTest : public MovementTest {
protected:
    using Bot = Kerfuzz::Character::BotController;

    /// Builds the course; `link` adds the jump over the gap.
    void Course(bool link = false) {
        nlohmann::json children = nlohmann::json::array({
            Box("Near", {-10.5f, -0.5f, 0}, {19, 1, 8}),
            Box("Far", {10.5f, -0.5f, 0}, {19, 1, 8}),
        });
        if (link)
            children.push_back({{"name", "Jump"},
                                {"components", {{{"type", "OffMeshLink"}, {"startPoint", {-1, 0, 0}}, {"endPoint", {1, 0, 0}}}}}});
        Build({{{"name", "Course"}, {"components", {{{"type", "NavMeshSurface"}}}}, {"children", children}}});
        Engine::Loop::RunFrames(1, kFrame);  // the surface builds when it starts
        ASSERT_TRUE(Engine::NavMesh::HasData());
    }
    static nlohmann::json Box(const std::string& name, glm::vec3 p, glm::vec3 s) {
        return {{"name", name},
                {"position", {p.x, p.y, p.z}},
                {"scale", {s.x, s.y, s.z}},
                {"components", {{{"type", "BoxCollider"}}}}};
    }
    static std::vector<Engine::GameObject*> Build(const nlohmann::json& objects) {
        return Engine::SceneBuilder::Build(objects, nullptr, nullptr, "test");
    }
    /// A bot from the character template facing +x, with the shipped agent template.
    Bot& SpawnBot(glm::vec3 at, bool careful = false) {
        const nlohmann::json data = {{{"prefab", "Character"},
                                      {"name", "Bot" + std::to_string(++bots_)},
                                      {"position", {at.x, at.y, at.z}},
                                      {"rotation", {0, 90, 0}},
                                      {"components", {{{"type", "BotController"}, {"agentPrefab", "BotAgent"}, {"carefulBot", careful}}}}}};
        return *Build(data).front()->GetComponent<Bot>();
    }
    static Kerfuzz::Character::CharacterMovement& MovementOf(Bot& bot) {
        return *bot.GetComponent<Kerfuzz::Character::CharacterMovement>();
    }
    static glm::vec3 At(const Bot& bot) { return bot.transform().position(); }
    /// Runs until `done` or `seconds` of game time passed; true when `done` held.
    static bool RunUntil(const std::function<bool()>& done, float seconds) {
        return Engine::Loop::RunUntil(done, static_cast<int>(seconds / kFrame), kFrame);
    }

    int bots_ = 0;
};
