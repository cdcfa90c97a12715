// The player's input gathering, the third-person control state and the follow camera.
#include <gtest/gtest.h>

#include <cmath>

#include "characters/FollowCamera.h"
#include "characters/InputPlayer.h"
#include "characters/PlayerInputControl.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/PhysicsSettings.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/input/Input.h"
#include "engine/input/InputHub.h"
#include "engine/input/OnScreenButton.h"
#include "engine/input/OnScreenJoystick.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/routines/Routines.h"
#include "engine/core/Runtime.h"

namespace {

using Engine::Input;
using Engine::KeyCode;
using Kerfuzz::Character::FollowCamera;
using Kerfuzz::Character::InputPlayer;
using Kerfuzz::Character::PlayerInputControl;

// A fixed step makes the eased movements repeatable: Frames(120) is two seconds of game time.
constexpr float kDt = 1.0f / 60.0f;

// Runs the components on a bare runtime with just input and physics installed. There is no game
// composition, so each test creates its objects and wires their references itself.
class PlayerInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runtime and input are static, so whatever an earlier test left is cleared before
        // anything is installed.
        Clean();
        Input::Install();
        Engine::Physics::Install();
    }
    void TearDown() override {
        // The runtime is reset while physics is still up; the shutdown comes last.
        Clean();
        Engine::Physics::Shutdown();
    }
    static void Clean() {
        Engine::ResetRuntime();
        Input::Reset();
    }
    static void Frames(int n = 1) { Engine::Loop::RunFrames(n, kDt); }
};

TEST_F(PlayerInputTest, InputPlayerTakesKeysOnlyWithControlAndAlwaysTheLook) {
    auto& go = Engine::GameObject::Create("Rig");
    auto& input = go.AddComponent<InputPlayer>();
    ASSERT_NE(go.GetComponent<Engine::InputHub>(), nullptr);  // the hub it needs comes with it
    Input::SetKey(KeyCode::Space, true);
    Input::SetAxisOverride("Horizontal", 0.5f);
    // Look is measured from mouse movement, so one frame runs with a known position first. The
    // step to x = 20 then reads as 2, a tenth per pixel.
    Input::SetMousePosition({0, 0});
    Frames();
    Input::SetMousePosition({20, 0});
    Frames();
    EXPECT_FALSE(input.IsJump());  // control is off by default
    EXPECT_FLOAT_EQ(input.Horizontal(), 0);
    EXPECT_FLOAT_EQ(input.Look().x, 2);  // ...but the camera still turns

    input.TurnOnControl();
    // Pairs a key with the getter it should raise, held as a pointer to a member function and
    // called with `input.*flag`.
    struct Case {
        KeyCode key;
        bool (InputPlayer::*flag)() const;
    };
    const Case cases[] = {{KeyCode::LeftControl, &InputPlayer::IsCrouch}, {KeyCode::LeftShift, &InputPlayer::IsRun},
                          {KeyCode::Space, &InputPlayer::IsJump},        {KeyCode::E, &InputPlayer::IsHit},
                          {KeyCode::F, &InputPlayer::IsDash}};
    // Space is still down from the first half; left held, it would make IsJump() true in every
    // round below.
    Input::SetKey(KeyCode::Space, false);
    // One key is held at a time and all five getters are read: its own must be true and the other
    // four false, so a key wired to two actions fails too.
    for (const Case& c : cases) {
        Input::SetKey(c.key, true);
        Frames();
        for (const Case& other : cases)
            EXPECT_EQ((input.*other.flag)(), other.key == c.key) << static_cast<int>(c.key);
        Input::SetKey(c.key, false);
    }
    EXPECT_FLOAT_EQ(input.Horizontal(), 0.5f);

    Input::SetKey(KeyCode::F, true);
    Frames();
    // F stays down from here on. The flags and axes must clear at once, before a frame runs, and
    // the held key must not bring the dash back in the next frame.
    input.TurnOffControl();
    EXPECT_FALSE(input.IsDash());
    EXPECT_FLOAT_EQ(input.Horizontal(), 0);
    Frames();
    EXPECT_FALSE(input.IsDash());
}

TEST_F(PlayerInputTest, InputPlayerReadsTheKitInMobileMode) {
    auto& go = Engine::GameObject::Create("Rig");
    // The hub is added and set up before InputPlayer. In the test above InputPlayer brought a hub
    // with it; here it has to read the one that is already there.
    auto& hub = go.AddComponent<Engine::InputHub>();
    auto& stick = go.AddComponent<Engine::OnScreenJoystick>();
    auto& jump = go.AddComponent<Engine::OnScreenButton>();
    hub.joystick = &stick;
    hub.jumpButton = &jump;
    hub.mobileMode = true;
    hub.autoMobile = false;
    auto& input = go.AddComponent<InputPlayer>();
    input.TurnOnControl();
    Input::SetKey(KeyCode::LeftShift, true);  // keys don't count in mobile mode
    // The drag is measured from the point of the press: 100 to the left is a full push, so
    // Horizontal() is -1 and Vertical() stays 0.
    stick.PointerDown({0, 0});
    stick.Drag({-100, 0});
    jump.PointerDown();
    Frames();
    EXPECT_FLOAT_EQ(input.Horizontal(), -1);
    EXPECT_FLOAT_EQ(input.Vertical(), 0);
    EXPECT_TRUE(input.IsJump());
    EXPECT_FALSE(input.IsRun());
}

TEST_F(PlayerInputTest, ThirdPersonStateIsCameraRelativeOnTheGroundWithItsPace) {
    auto& camGo = Engine::GameObject::Create("Cam");
    camGo.transform().SetRotation(Engine::Euler({60, 90, 0}));  // looking down, towards +x
    auto& go = Engine::GameObject::Create("Player");
    go.transform().SetPosition({1, 0, 2});
    auto& input = go.AddComponent<InputPlayer>();
    auto& control = go.AddComponent<PlayerInputControl>();
    control.cam = &camGo.transform();
    input.TurnOnControl();
    struct Case {
        bool walkByDefault, run;
        float pace;
    };
    // The pace is halved when exactly one of the two flags is set: the run key slows a character
    // that runs by default and brings one that walks by default to full speed.
    const Case cases[] = {{false, false, 1}, {false, true, 0.5f}, {true, false, 0.5f}, {true, true, 1}};
    Input::SetAxisOverride("Vertical", 1);
    Input::SetAxisOverride("Horizontal", 1);
    for (const Case& c : cases) {
        control.walkByDefault = c.walkByDefault;
        Input::SetKey(KeyCode::LeftShift, c.run);
        Frames(2);
        // Stick up-right, camera facing +x and pitched 60 degrees down: its forward lies half along the
        // ground, so flattening leaves (0.5, 0, -1) before normalising.
        const glm::vec3 expected = glm::normalize(glm::vec3(0.5f, 0, -1)) * c.pace;
        // (0.5, 0, -1) has length 1.118, so it normalises to about (0.447, 0, -0.894), and at half
        // pace to (0.224, 0, -0.447). A diagonal push is therefore no faster than a straight one.
        EXPECT_NEAR(glm::distance(control.state.move, expected), 0, 1e-4f) << c.walkByDefault << c.run;
    }
    // Unlike the move, the look point keeps the camera's pitch: it lies 100 units along the
    // unflattened forward direction, starting from the character's position.
    EXPECT_NEAR(glm::distance(control.state.lookPos, go.transform().position() + camGo.transform().forward() * 100.0f),
                0, 1e-3f);
    Input::ClearAxisOverrides();
    Input::SetKey(KeyCode::Space, true);
    // Space is held throughout and only canJump changes, so the flag alone decides. A key that was
    // already down still jumps once jumping is allowed.
    control.canJump = false;
    Frames(2);
    EXPECT_EQ(control.state.move, glm::vec3(0));
    EXPECT_FALSE(control.state.jump);
    control.canJump = true;
    Frames();
    EXPECT_TRUE(control.state.jump);
}

// Wires target, camera and input by hand and leaves the camera 8 units behind a target at the
// origin. Control stays off, which is enough here because the look is read without it.
class FollowCameraTest : public PlayerInputTest {
protected:
    void SetUp() override {
        PlayerInputTest::SetUp();
        target_ = &Engine::GameObject::Create("Target");
        auto& rig = Engine::GameObject::Create("Rig");
        input_ = &rig.AddComponent<InputPlayer>();
        auto& camGo = Engine::GameObject::Create("Camera");
        cam_ = &camGo.AddComponent<FollowCamera>();
        cam_->target = &target_->transform();
        cam_->inputPlayer = input_;
        cam_->distance = 8;
        Frames();
        cam_->SetAngles(0, 0);  // behind the target, looking along +z
        Frames();
    }
    // With both angles zero and the target at z = 0 this is the camera's distance, negated. After
    // a turn it no longer is.
    float CameraZ() const { return cam_->transform().position().z; }

    Engine::GameObject* target_ = nullptr;
    InputPlayer* input_ = nullptr;
    FollowCamera* cam_ = nullptr;
};

TEST_F(FollowCameraTest, ZoomStaysWithinItsLimits) {
    EXPECT_NEAR(CameraZ(), -8, 1e-3f);
    // A positive amount zooms in. The wanted distance is clamped at once, while the camera itself
    // takes the frames that follow to get there.
    cam_->Zoom(100);
    EXPECT_FLOAT_EQ(cam_->targetDistance(), cam_->minDistance);
    Frames(120);
    EXPECT_NEAR(CameraZ(), -cam_->minDistance, 1e-3f);
    cam_->Zoom(-100);
    EXPECT_FLOAT_EQ(cam_->targetDistance(), cam_->maxDistance);
    Frames(1);
    EXPECT_GT(CameraZ(), -cam_->maxDistance);  // eased, not jumped
    Frames(120);
    EXPECT_NEAR(CameraZ(), -cam_->maxDistance, 1e-3f);
}

TEST_F(FollowCameraTest, CameraComesInFrontOfWhatHidesTheTargetButNotOfTheTargetItself) {
    // Something the character carries, right behind the pivot.
    auto& pack = Engine::GameObject::Create("Backpack");
    // Being a child of the target is what exempts the box: it spans z = -1.25 to -0.75, right in
    // the camera's line, and the distance must still be 8.
    pack.transform().SetParent(&target_->transform());
    pack.transform().SetLocalPosition({0, 1.4f, -1});
    pack.AddComponent<Engine::BoxCollider>().SetSize({1, 1, 0.5f});
    Frames(2);
    EXPECT_NEAR(cam_->currentDistance(), 8, 1e-3f);

    auto& wall = Engine::GameObject::Create("Wall");
    wall.transform().SetPosition({0, 1.4f, -4});
    wall.AddComponent<Engine::BoxCollider>().SetSize({10, 10, 1});
    // One frame is enough to come in, whereas going back out after the wall is destroyed is eased
    // over many.
    Frames();
    // Wall face at z = -3.5; the swept sphere stops a radius before it, less a small margin.
    EXPECT_NEAR(cam_->currentDistance(), 3.5f - cam_->blockingRadius - 0.05f, 0.02f);
    EXPECT_GT(CameraZ(), -3.5f);

    Engine::Destroy(wall);
    Frames(2);
    EXPECT_LT(cam_->currentDistance(), 8);  // eases back out
    Frames(60);
    EXPECT_NEAR(cam_->currentDistance(), 8, 1e-2f);
}

TEST_F(FollowCameraTest, LookTurnsItWithinThePitchLimitsOnlyWhenAllowed) {
    Input::SetMousePosition({0, 0});
    Frames();
    Input::SetMousePosition({10, -1000});  // right and far up the screen
    Frames();
    EXPECT_NEAR(cam_->yaw(), 1 * cam_->rotationSensitivity, 1e-4f);
    EXPECT_FLOAT_EQ(cam_->pitch(), cam_->yMinLimit);

    cam_->rotateAlways = false;
    // These 10 pixels move without a button held and must be lost, not saved up: the next 10, with
    // the button down, bring the yaw to 2 steps and not 3.
    Input::SetMousePosition({20, -1000});
    Frames();
    EXPECT_NEAR(cam_->yaw(), 1 * cam_->rotationSensitivity, 1e-4f);  // no button held
    Input::SetMouseButton(Engine::MouseButton::Right, true);
    Input::SetMousePosition({30, -1000});
    Frames();
    EXPECT_NEAR(cam_->yaw(), 2 * cam_->rotationSensitivity, 1e-4f);

    // The right button is still held from above, so the disabled camera is the only thing left
    // that can stop the turn.
    auto& camera = cam_->gameObject().AddComponent<Engine::Camera>();
    camera.SetEnabled(false);
    Input::SetMousePosition({40, -1000});
    Frames();
    EXPECT_NEAR(cam_->yaw(), 2 * cam_->rotationSensitivity, 1e-4f);  // a switched-off camera stays put
}

TEST_F(FollowCameraTest, FollowsTheTargetSmoothly) {
    target_->transform().SetPosition({0, 0, 10});
    Frames();
    EXPECT_GT(CameraZ(), -8);
    EXPECT_LT(CameraZ(), 1);
    Frames(120);
    // The target stands at z = 10 and the distance is 8, so the camera settles at 2.
    EXPECT_NEAR(CameraZ(), 2, 1e-3f);
}

}  // namespace
