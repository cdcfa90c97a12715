// The player's control through the real input, physics and character movement.
#include "characters/PlayerController.h"
#include "characters/TouchControls.h"
#include "engine/ui/OnScreenButtonView.h"
#include "engine/ui/OnScreenJoystickView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "app/Composition.h"
#include "characters/CameraPlayer.h"
#include "characters/CharacterMovement.h"
#include "characters/FollowCamera.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/OnScreenButton.h"
#include "engine/input/OnScreenJoystick.h"
#include "engine/io/PreferencesStore.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"

namespace {

using Engine::Input;
using Kerfuzz::Character::CharacterMovement;
using Kerfuzz::Character::PlayerController;

// Walks the world's objects and returns the first component found, or null if no object has one.
// The scenes here hold one of each type that is searched for; with two, the answer would depend on
// the order of AllObjects(). The pointer is borrowed from the scene.
template <class T>
T* FindOne() {
    for (Engine::GameObject* go : Engine::World::Get().AllObjects())
        if (auto* c = go->GetComponent<T>()) return c;
    return nullptr;
}

TEST(StickToWorld, PushingUpGoesAwayFromTheCameraAlongTheGround) {
    struct Case {
        glm::vec2 stick;
        glm::vec3 cameraEuler;
        glm::vec3 expected;
    };
    // About 0.7071, so that the diagonal stick {d, d} has length 1 (0.5 + 0.5 under the root) and
    // the expected direction can keep that length.
    const float d = std::sqrt(0.5f);
    // In each row the expected vector has y = 0 and the stick's own length. With a yaw of 180 the
    // camera faces -z, so pulling back by half points to +z with length 0.5.
    const Case cases[] = {
        {{0, 1}, {0, 0, 0}, {0, 0, 1}},
        {{0, 1}, {80, 90, 0}, {1, 0, 0}},    // steeply down: still full length, straight away
        {{0, 1}, {90, 0, 0}, {0, 0, 1}},     // straight down: the camera's up says which way is away
        {{1, 0}, {45, 0, 0}, {1, 0, 0}},     // right stays the camera's right
        {{0, -0.5f}, {30, 180, 0}, {0, 0, 0.5f}},  // partial push keeps its length
        {{d, d}, {60, 0, 0}, {d, 0, d}},
    };
    for (const Case& c : cases) {
        const glm::vec3 v = PlayerController::StickToWorld(c.stick, Engine::Euler(c.cameraEuler));
        // Comparing the distance between whole vectors also fails a result that leaves the ground
        // plane or has the wrong length, not just a wrong heading.
        EXPECT_NEAR(glm::distance(v, c.expected), 0, 1e-4f) << c.cameraEuler.x << "," << c.cameraEuler.y;
    }
}

// Composes the whole game for each test, on an empty data directory. A test calls LoadArena()
// first, since that fills movement_ and controller_, and then StartLevel() when it needs a running
// level.
class PlayerControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // World, input and loop are reached through static calls, so their state outlives a
        // fixture and has to be reset before a new game is composed.
        Kerfuzz::App::ResetEngine();
        // The process id keeps test processes running side by side apart. Tests in one process
        // share the name, so the directory is emptied before use and each test begins as a new
        // player.
        dataDir_ = std::filesystem::temp_directory_path() / ("kerfuzz_pc_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir_);
        Kerfuzz::App::Composition::Options o;
        o.dataDir = dataDir_.string();
        o.assetsDir = KERFUZZ_ASSETS_DIR;
        game_ = std::make_unique<Kerfuzz::App::Composition>(o);
        bus_ = &game_->Get<EventManager>();
    }
    void TearDown() override {
        // The order matters: the game goes first, then the preferences store is opened elsewhere,
        // and only then is the directory deleted, so its files aren't removed while the game or
        // the store uses them.
        game_.reset();
        Engine::PreferencesStore::Open(":memory:");
        std::filesystem::remove_all(dataDir_);
    }
    // A floor, the player's character, the control rig and the follow camera behind the character.
    void LoadArena(bool withControls = true) {
        // In these initialiser lists, a list made up only of pairs that start with a string
        // becomes a JSON object and any other list becomes an array. The number of braces
        // therefore decides whether "components" is an array of objects.
        nlohmann::json rig = {{"name", "PlayerRig"},
                              {"components",
                               {{{"type", "InputHub"}},
                                {{"type", "PlayerController"}, {"playerMovement", "Player"}}}}};
        if (withControls) {
            // Index 1 is the PlayerController listed above, so reordering the components would
            // give these references to the hub. The paths name the children added just below.
            rig["components"][1]["jumpButton"] = "./Controls/JumpButton";
            rig["components"][1]["emotionButton"] = "./Controls/EmotionButton";
            rig["children"] = {{{"name", "Controls"},
                                {"children",
                                 {{{"name", "Joystick"}, {"components", {{{"type", "OnScreenJoystick"}}}}},
                                  {{"name", "JumpButton"}, {"components", {{{"type", "OnScreenButton"}}}}},
                                  {{"name", "EmotionButton"}, {"components", {{{"type", "OnScreenButton"}}}}}}}}};
        }
        // The floor's centre is half a unit down and its height is 1, which puts the top of a unit
        // box at y = 0, the height at which the character is placed.
        nlohmann::json scene = {
            {"objects",
             {{{"name", "Floor"}, {"position", {0, -0.5, 0}}, {"scale", {40, 1, 40}},
               {"components", {{{"type", "BoxCollider"}}}}},
              {{"prefab", "Character"}, {"name", "Player"}, {"components", {{{"type", "CharacterPlayer"}}}}},
              rig,
              {{"name", "Camera"},
               {"position", {0, 3, -6}},
               {"components", {{{"type", "FollowCamera"}, {"target", "Player"}}}}}}}};
        Engine::SceneManager::RegisterSceneData("PlayerControlArena", scene);
        ASSERT_NE(Engine::SceneManager::LoadScene("PlayerControlArena"), nullptr);
        movement_ = FindOne<CharacterMovement>();
        controller_ = FindOne<PlayerController>();
        ASSERT_TRUE(movement_ && controller_);
    }
    // Sends the events in the order of a real level, load before start, and then runs half a
    // second of frames so that tests find the character standing rather than dropping.
    void StartLevel() {
        bus_->Send<Kerfuzz::Event::LevelLoad>();
        bus_->Send<Kerfuzz::Event::StartLevel>();
        Frames(30);  // settle on the floor
    }
    static void Frames(int n = 1) { Engine::Loop::RunFrames(n, 1.0f / 60.0f); }

    std::filesystem::path dataDir_;
    std::unique_ptr<Kerfuzz::App::Composition> game_;
    // This and the two pointers below are borrowed: the bus belongs to game_, the components to
    // the loaded scene. None may be used after TearDown() resets game_.
    EventManager* bus_ = nullptr;
    CharacterMovement* movement_ = nullptr;
    PlayerController* controller_ = nullptr;
};

TEST_F(PlayerControllerTest, StickMovesTheCharacterOnlyBetweenStartAndFinish) {
    LoadArena();
    Frames(2);
    ASSERT_TRUE(controller_->isInitialized);
    auto* camera = FindOne<Kerfuzz::Character::FollowCamera>();
    camera->SetAngles(90, 40);  // behind the character looking along +x
    // The override stays on for the whole test, so each zero direction below comes from the state
    // of the level and not from a released stick.
    Input::SetAxisOverride("Vertical", 1);
    Frames(2);
    EXPECT_EQ(movement_->moveDirection, glm::vec3(0));  // not started yet

    StartLevel();
    EXPECT_NEAR(glm::distance(movement_->moveDirection, glm::vec3(1, 0, 0)), 0, 1e-3f);
    Frames(60);
    EXPECT_GT(movement_->transform().position().x, 2);  // it really runs

    // Shown by hand, so that finding it hidden below proves that FinishLevel hid it.
    controller_->jumpButton->gameObject().SetActive(true);
    bus_->Send(Kerfuzz::Event::FinishLevel{});
    // No frame runs between the event and this check: the direction has to be cleared while the
    // event is being handled.
    EXPECT_EQ(movement_->moveDirection, glm::vec3(0));
    EXPECT_FALSE(controller_->jumpButton->gameObject().activeSelf());
    Frames(60);
    EXPECT_EQ(movement_->moveDirection, glm::vec3(0));  // the stick no longer counts
    // Multiplying by (1, 0, 1) drops the vertical part, so only speed along the ground counts.
    EXPECT_LT(glm::length(movement_->rb->velocity() * glm::vec3(1, 0, 1)), 0.5f);  // slowed to a stop
    bus_->Send<Kerfuzz::Event::LevelLoad>();
    EXPECT_TRUE(controller_->jumpButton->gameObject().activeSelf());
}

TEST_F(PlayerControllerTest, ButtonAndSpaceInOneFrameJumpOnce) {
    LoadArena();
    StartLevel();
    // With no steering lock a second Jump() in the frame would start the dive, which replaces the
    // vertical speed: a clean jump is the proof of a single call.
    movement_->jumpKnockoutDuration = 0;
    ASSERT_TRUE(movement_->IsGrounded());
    // The button and the key both go down before a frame runs, so the controller meets them in the
    // same frame.
    controller_->jumpButton->PointerDown();
    Input::SetKey(Engine::KeyCode::Space, true);
    Frames(2);
    EXPECT_TRUE(movement_->IsInJump());
    EXPECT_FALSE(movement_->IsDashing());
    // The margin of one fifth leaves room for what gravity takes off in the frames just run.
    EXPECT_GT(movement_->rb->velocity().y, 0.8f * movement_->jumpVelocity.y);
}

TEST_F(PlayerControllerTest, EmotionButtonPlaysAndReportsTheEmotion) {
    int emotions = 0;
    // The handler refers to a local counter, so it must be unsubscribed, with the same key `this`,
    // before the test returns.
    bus_->Subscribe<Kerfuzz::Event::EmotionUseEvent>(this, [&] { ++emotions; });
    LoadArena();
    Frames(2);
    EXPECT_FALSE(controller_->emotionButton->gameObject().activeSelf());  // a new player wears no emotion
    controller_->emotionButton->gameObject().SetActive(true);
    StartLevel();
    controller_->emotionButton->PointerDown();
    Frames(3);
    // The button was held for three frames but counts once: a press is reported when it starts,
    // not for each frame it lasts.
    EXPECT_EQ(emotions, 1);
    controller_->emotionButton->PointerUp();
    // The E key presses the same button, and only while the button is shown.
    Input::SetKey(Engine::KeyCode::E, true);
    // Press and release each get a frame of their own, so the key makes one complete press and the
    // count goes from 1 to 2.
    Frames(1);
    Input::SetKey(Engine::KeyCode::E, false);
    Frames(1);
    EXPECT_EQ(emotions, 2);
    // With the button hidden the same key sequence must leave the count at 2.
    controller_->emotionButton->gameObject().SetActive(false);
    Input::SetKey(Engine::KeyCode::E, true);
    Frames(1);
    Input::SetKey(Engine::KeyCode::E, false);
    Frames(1);
    EXPECT_EQ(emotions, 2);
    bus_->Unsubscribe<Kerfuzz::Event::EmotionUseEvent>(this);
}

TEST_F(PlayerControllerTest, WaitsForTheJoystickAndTheCameraWithoutComplaint) {
    LoadArena(/*withControls*/ false);
    // Capturing starts after the arena has loaded, so the counts at the end cover only the time
    // spent waiting.
    Engine::ScopedLogCapture log;
    // The camera goes before the level starts, so the controller lacks both things it waits for.
    // They are then supplied one at a time to show that the joystick alone isn't enough.
    Engine::Destroy(FindOne<Kerfuzz::Character::FollowCamera>()->gameObject());
    StartLevel();
    EXPECT_FALSE(controller_->isInitialized);
    Engine::GameObject::Create("LateJoystick").AddComponent<Engine::OnScreenJoystick>();
    Frames(5);
    EXPECT_FALSE(controller_->isInitialized);  // still no camera
    auto& cam = Engine::GameObject::Create("LateCamera").AddComponent<Kerfuzz::Character::FollowCamera>();
    // Set by hand, because the scene data gave its target only to the camera destroyed above.
    cam.target = &movement_->transform();
    Frames(2);
    EXPECT_TRUE(controller_->isInitialized);
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "PlayerRig"), 0);
    EXPECT_EQ(log->Count(Engine::LogLevel::Warning, "PlayerRig"), 0);
}

TEST_F(PlayerControllerTest, MissingRequiredReferenceIsOneClearErrorAndTheRestWorks) {
    Engine::ScopedLogCapture log;
    // The fixture root is needed only to load this one scene; the real root is put back straight
    // after the load.
    Engine::SceneManager::SetAssetsRoot(std::string(KERFUZZ_FIXTURES_DIR) + "/characters");
    ASSERT_NE(Engine::SceneManager::LoadScene("BadReference"), nullptr);
    Engine::SceneManager::SetAssetsRoot(KERFUZZ_ASSETS_DIR);
    // Only lines about the scene count: the services may log their own (offline time servers).
    ASSERT_EQ(log->Count(Engine::LogLevel::Error, "BadReference"), 1);
    // Exactly one entry matches, as just asserted, so the loop finds that one. The checks after it
    // require the message to name the object, the field and the reason.
    std::string line;
    for (const auto& e : log->Entries())
        if (e.level == Engine::LogLevel::Error && e.message.find("BadReference") != std::string::npos) line = e.message;
    EXPECT_NE(line.find("PlayerRig"), std::string::npos) << line;
    EXPECT_NE(line.find("playerMovement"), std::string::npos) << line;
    EXPECT_NE(line.find("required reference is missing"), std::string::npos) << line;

    auto* controller = FindOne<PlayerController>();
    auto* cameraPlayer = FindOne<Kerfuzz::Character::CameraPlayer>();
    ASSERT_TRUE(controller && cameraPlayer);
    EXPECT_NE(controller->jumpButton, nullptr);  // the other references resolved
    bus_->Send<Kerfuzz::Event::LevelLoad>();
    EXPECT_TRUE(cameraPlayer->camera()->enabled());
    bus_->Send<Kerfuzz::Event::StartLevel>();
    // A jump is requested while playerMovement is null, which the controller has to get through
    // for all five frames.
    Input::SetKey(Engine::KeyCode::Space, true);
    Frames(5);  // steering nothing, harmlessly
    bus_->Send(Kerfuzz::Event::FinishLevel{});
    EXPECT_FALSE(controller->jumpButton->gameObject().activeSelf());
    bus_->Send(Kerfuzz::Event::CompleteLevelEvent{});
    EXPECT_FALSE(cameraPlayer->camera()->enabled());
    EXPECT_FALSE(cameraPlayer->PlayerControlUI->activeSelf());
    // Both counts are still 1 after a whole level. They refer to the same line, which names the
    // scene and the object, so the missing reference is reported at load and not again on each
    // use.
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "BadReference"), 1);
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "PlayerRig"), 1);
}

}  // namespace

namespace {

TEST_F(PlayerControllerTest, TheOnScreenControlsAreDrawnOnlyWhileTouchIsInUse) {
    LoadArena();
    Frames(2);
    // The arena's data lists no components on the rig's Controls object, so finding the kit there
    // shows that it is added at run time.
    auto* kit = FindOne<Kerfuzz::Character::TouchControls>();
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(&kit->transform(), controller_->jumpButton->transform().parent());  // on the rig's controls
    EXPECT_FALSE(kit->Shown());  // keys and mouse: nothing drawn
    Input::InjectTouch(1, {900, 500}, Engine::TouchPhase::Began);
    Frames(2);
    EXPECT_TRUE(kit->Shown());
    EXPECT_NE(kit->joystick->GetComponent<Engine::UI::OnScreenJoystickView>(), nullptr);
    EXPECT_NE(controller_->jumpButton->GetComponent<Engine::UI::OnScreenButtonView>(), nullptr);
    Input::InjectTouch(1, {900, 500}, Engine::TouchPhase::Ended);
    // The touch ends and a key goes down before the next frame, so this covers a change back to
    // the keyboard, not a finger that is merely lifted.
    Input::SetKey(Engine::KeyCode::W, true);
    Frames(2);
    EXPECT_FALSE(kit->Shown());
    Input::SetKey(Engine::KeyCode::W, false);
}

}  // namespace
