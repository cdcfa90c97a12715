/*
 * Tests derive from the fixture and call Play, which starts a game, hands the scene manager the
 * edited scene data and steps frames until the level controller reports Running. After that the
 * test moves time on itself through RunUntil and RunFor, with a hook after each frame. The bus
 * counts FinishLevel events in finishes_, so a test can tell both that a match ended and that it
 * ended only once.
 */
#pragma once
// A fresh game playing one shipped level alone (solo), the level's scene data edited by the test
// (a shorter clock, fewer positions), with the characters of a test arena: every frame is 1/60 s.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

#include "support/TestGame.h"
#include "app/Composition.h"
#include "core/Configs.h"
#include "core/DeploymentSettings.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/Paths.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/io/PreferencesStore.h"
#include "engine/platform/AdNetwork.h"
#include "engine/ui/Button.h"
#include "levels/BaseLevelController.h"
#include "presentation/InfoLevelWindow.h"

namespace LevelPlay {

inline nlohmann::json Json(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

// Takes the first match in the world's object order, passing over objects already marked
// destroyed, and gives null when there is none.
template <class T>
T* FindOne() {
    for (Engine::GameObject* go : Engine::World::Get().AllObjects())
        if (!go->IsDestroyed())
            if (auto* c = go->GetComponent<T>()) return c;
    return nullptr;
}

/// Calls `edit` with the fields of the first component of type `type` in the scene data.
inline void EditComponent(nlohmann::json& scene, const std::string& type, const std::function<void(nlohmann::json&)>& edit) {
    // Depth first through components and then children. The lambda is held in a std::function so
    // that it can call itself, and the true it returns unwinds the whole walk, so edit runs at
    // most once.
    std::function<bool(nlohmann::json&)> walk = [&](nlohmann::json& obj) {
        if (obj.contains("components"))
            for (auto& c : obj["components"])
                if (c.value("type", "") == type) {
                    edit(c);
                    return true;
                }
        if (obj.contains("children"))
            for (auto& child : obj["children"])
                if (walk(child)) return true;
        return false;
    };
    for (auto& obj : scene["objects"])
        if (walk(obj)) return;
    // Does not stop the test: the scene goes on unedited, but the test is marked failed.
    ADD_FAILURE() << "no " << type << " in the scene";
}

class Fixture : public ::testing::Test {
protected:
    void TearDown() override {
        if (game_) {
            // The bus belongs to the game, so the subscription has to go before the game does.
            bus_->Unsubscribe<Kerfuzz::Event::FinishLevel>(this, &Fixture::OnFinishLevel);
            game_.reset();
        }
        Engine::Platform::AdNetwork::Reset();
        Engine::PreferencesStore::Open(":memory:");
        std::filesystem::remove_all(dataDir_);
    }

    /// Opens `levelId` (scene `sceneName`, edited by `edit`) with the characters of `arena` (a fixture of
    /// tests/fixtures/levels) and plays until the level runs.
    void Play(const std::string& levelId, const std::string& sceneName, const std::string& arena,
              const std::function<void(nlohmann::json&)>& edit) {
        game_ = KerfuzzTest::StartTestGame(dataDir_, "level_" + KerfuzzTest::CurrentTestName());
        // A hand-made scene, else one the build generates.
        std::string path = std::string(KERFUZZ_ASSETS_DIR) + "/scenes/" + sceneName + ".json";
        if (!std::filesystem::exists(path)) path = Engine::Paths::GeneratedRoot() + "/scenes/" + sceneName + ".json";
        nlohmann::json scene = Json(path);
        edit(scene);
        // Both scenes are registered before anything is loaded, and the arena takes the same scene
        // name whichever file it comes from.
        Engine::SceneManager::RegisterSceneData(sceneName, scene);
        Engine::SceneManager::RegisterSceneData("DevArena", Json(std::string(KERFUZZ_FIXTURES_DIR) + "/levels/" + arena));
        ASSERT_TRUE(game_->LoadMainScene());
        bus_ = &game_->Get<EventManager>();
        bus_->Subscribe<Kerfuzz::Event::FinishLevel>(this, &Fixture::OnFinishLevel);
        auto& gm = game_->Get<Kerfuzz::Game::GameManager>();
        gm.SetGameMode(Kerfuzz::Game::GameMode::SoloMap);
        gm.StartLevel(levelId);
        // The condition itself presses the close button. It returns true right after the press,
        // which ends the wait, so the button is pressed once.
        ASSERT_TRUE(RunUntil([&] { return CloseInfo(); }, 12));
        ASSERT_TRUE(RunUntil([&] {
            auto* level = FindOne<Kerfuzz::Level::BaseLevelController>();
            return level && level->state() == Kerfuzz::Level::BaseLevelController::State::Running;
        }, 8));
    }

    // Runs on each FinishLevel event, when finishes_ already includes it.
    virtual void OnFinish() {}
    /// Runs after every frame.
    virtual void AfterFrame() {}

    bool CloseInfo() {
        auto* info = FindOne<Kerfuzz::UI::InfoLevelWindow>();
        if (!info || !info->CanClose()) return false;
        info->CloseButton->Press();
        return true;
    }

    bool RunUntil(const std::function<bool()>& cond, float maxSeconds) {
        // The condition is tested before each frame, so one that already holds costs no frame; 4 s
        // allows 240 frames, and the last one is followed by a final test.
        for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
            if (cond()) return true;
            Engine::Loop::RunFrame(1.0f / 60);
            AfterFrame();
        }
        return cond();
    }
    void RunFor(float seconds) {
        RunUntil([] { return false; }, seconds);
    }

    std::filesystem::path dataDir_;
    std::unique_ptr<Kerfuzz::App::Composition> game_;
    // Borrowed from game_ and valid only as long as it lives.
    EventManager* bus_ = nullptr;
    int finishes_ = 0;

private:
    void OnFinishLevel(const Kerfuzz::Event::FinishLevel&) {
        ++finishes_;
        OnFinish();
    }
};

}  // namespace LevelPlay
