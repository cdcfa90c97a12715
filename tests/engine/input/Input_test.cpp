/*
 * Feeds made-up keys, sticks, mouse moves, touches and pointer calls into the input layer and
 * checks what game code reads back. Key, stick, mouse and touch events wait in a queue until the
 * next frame, so the usual pattern is to inject, run Frame and then read. The on-screen controls
 * are components that take pointer calls directly, and the last test joins them through the hub.
 * All of this rests on global state, which the fixture clears around each test.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/InputHub.h"
#include "engine/input/LookPad.h"
#include "engine/input/OnScreenButton.h"
#include "engine/input/OnScreenJoystick.h"

using namespace Engine;

namespace {

// The expected numbers for the smoothed axis and for stick look speed depend on this step; ten
// frames, for instance, make a sixth of a second.
constexpr float kDt = 1.0f / 60.0f;

class InputTest : public ::testing::Test {
protected:
    // Install has to follow Clean, which resets both the loop and Input and would undo it.
    void SetUp() override {
        Clean();
        Input::Install();
    }
    void TearDown() override { Clean(); }
    static void Clean() {
        SceneManager::Reset();
        World::Get().Clear();
        Loop::Reset();
        Time::Reset();
        Input::Reset();
    }
    static void Frame() { Loop::RunFrame(kDt); }
};

TEST_F(InputTest, InjectedKeysGoDownInTheNextFrameForOneFrame) {
    Input::SetKey(KeyCode::Space, true);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));  // queued until the input phase
    Frame();
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    Frame();
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    Input::SetKey(KeyCode::Space, false);
    Frame();
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    // A tap shorter than a frame is still seen going down.
    Input::SetKey(KeyCode::E, true);
    // Both edges arrive in the same frame, so GetKeyDown and GetKeyUp are true together while
    // GetKey is already false.
    Input::SetKey(KeyCode::E, false);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::E));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::E));
    EXPECT_FALSE(Input::GetKey(KeyCode::E));
    EXPECT_EQ(KeyCodeFromName("LeftControl"), KeyCode::LeftControl);
    EXPECT_EQ(KeyCodeFromName("F"), KeyCode::F);
    EXPECT_EQ(KeyCodeFromName("Nope"), KeyCode::None);
}

TEST_F(InputTest, MovementAxesFromKeysAndStick) {
    struct Case {
        std::vector<KeyCode> keys;
        glm::vec2 stick;
        float horizontal, vertical;
    };
    // Opposite keys cancel, and two keys for the same direction still give 1, not 2. The dead zone
    // is 0.15 wide, and the rest is stretched back to the full range: 0.8 becomes (0.8 - 0.15) /
    // 0.85, about 0.765. The last case takes horizontal from the key and vertical from the stick,
    // so each axis picks its own source.
    const Case cases[] = {
        {{KeyCode::D}, {0, 0}, 1, 0},
        {{KeyCode::LeftArrow}, {0, 0}, -1, 0},
        {{KeyCode::A, KeyCode::D}, {0, 0}, 0, 0},
        {{KeyCode::W, KeyCode::UpArrow}, {0, 0}, 0, 1},
        {{KeyCode::S, KeyCode::RightArrow}, {0, 0}, 1, -1},
        {{}, {0.1f, -0.1f}, 0, 0},      // inside the dead zone
        {{}, {1, 0}, 1, 0},
        {{KeyCode::W}, {0, -1}, 0, 1},  // equal strength: the keys
        {{KeyCode::D}, {0, -0.8f}, 1, -0.65f / 0.85f},  // rescaled past the dead zone
    };
    for (const Case& c : cases) {
        // Keys and sticks keep their state until changed, so without this a case would start with
        // the keys of the one before.
        Clean();
        Input::Install();
        for (KeyCode k : c.keys) Input::SetKey(k, true);
        Input::SetGamepadStick(GamepadStick::Left, c.stick);
        Frame();
        EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), c.horizontal, 1e-4f);
        EXPECT_NEAR(Input::GetAxisRaw("Vertical"), c.vertical, 1e-4f);
    }
}

TEST_F(InputTest, KeyAxisIsSmoothedAndSnapsOnReversal) {
    Input::SetKey(KeyCode::D, true);
    for (int i = 0; i < 10; ++i) Frame();
    // The axis moves 3 units a second, so ten frames of 1/60 s give 0.5, while the raw axis is at
    // 1 straight away.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1);
    Input::SetKey(KeyCode::D, false);
    Input::SetKey(KeyCode::A, true);
    Frame();
    // One frame is worth 3 / 60 = 0.05. Without the snap to zero, the value here would be 0.45.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.05f, 1e-4f);  // from rest, not from +0.5
    // Twenty frames would be enough to reach -1; running 60 also shows that the value stops there.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -1);
}

TEST_F(InputTest, OverridesMouseAxesAndUnknownNames) {
    // The override wins over the held S key, which alone would give -1, and GetAxis returns it at
    // once without smoothing.
    Input::SetAxisOverride("Vertical", 0.4f);
    Input::SetKey(KeyCode::S, true);
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.4f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.4f);
    Input::ClearAxisOverride("Vertical");
    // No frame is needed after clearing: S went down in the frame above and is still held.
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), -1);

    // This frame only sets a starting point, so that the next one has a known position to measure
    // from.
    Input::SetMousePosition({100, 100});
    Frame();
    Input::SetMousePosition({110, 100});
    Input::SetMousePosition({130, 90});
    Frame();
    // The two moves in one frame add up to 30 pixels right and 10 up. At 0.1 per pixel, with y
    // turned round, that is 3 and 1.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 1);  // moving up the screen is positive
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0);

    ScopedLogCapture log;
    EXPECT_FLOAT_EQ(Input::GetAxis("Jump"), 0);
    EXPECT_FLOAT_EQ(Input::GetAxis("Jump"), 0);
    // Asked for twice but logged once, so code that polls a wrong name every frame does not flood
    // the log.
    EXPECT_EQ(log->Count(LogLevel::Error, "Input axis 'Jump' is not set up"), 1);
}

TEST_F(InputTest, TouchPhasesOverFrames) {
    Input::InjectTouch(7, {10, 10}, TouchPhase::Began);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Frame();
    // Without a new event the touch is kept and turns Stationary by itself.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Input::InjectTouch(7, {15, 12}, TouchPhase::Moved);
    Input::InjectTouch(9, {1, 1}, TouchPhase::Moved);  // never went down: ignored
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The argument of GetTouch is a position in the list, not the finger id 7. The delta is (15,
    // 12) minus (10, 10).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(5, 2));
    EXPECT_TRUE(Input::AnyTouchHeld());
    Input::InjectTouch(7, {15, 12}, TouchPhase::Ended);
    Frame();
    // An ended touch stays listed for one more frame so that its Ended phase can be read, but it
    // no longer counts as held.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_FALSE(Input::AnyTouchHeld());
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, GamepadButtonsAndRightStick) {
    Input::SetGamepadButton(GamepadButton::South, true);
    Input::SetGamepadStick(GamepadStick::Right, {0, 1});
    Frame();
    EXPECT_TRUE(Input::GetGamepadButtonDown(GamepadButton::South));
    EXPECT_FLOAT_EQ(Input::GetGamepadStick(GamepadStick::Right).y, 1);
    Frame();
    EXPECT_FALSE(Input::GetGamepadButtonDown(GamepadButton::South));
    EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::South));
}

TEST_F(InputTest, JoystickVectorIsClampedAndFollowsAxesWhenIdle) {
    auto& stick = GameObject::Create("Stick").AddComponent<OnScreenJoystick>();
    stick.centre = {200, 500};
    stick.radius = 100;
    struct Case {
        glm::vec2 pointer, expected;
    };
    // With the centre at (200, 500) and a radius of 100, a pointer at x = 250 gives 50 / 100 =
    // 0.5. Screen y grows downwards, so 400 is up and gives +1. The corner (300, 400) would be (1,
    // 1), of length 1.414, and is scaled back to 0.7071 on each axis.
    const Case cases[] = {
        {{200, 500}, {0, 0}},
        {{250, 500}, {0.5f, 0}},
        {{200, 400}, {0, 1}},      // up the screen is up
        {{200, 900}, {0, -1}},     // far past the radius: length 1
        {{300, 400}, {0.7071f, 0.7071f}},
    };
    for (const Case& c : cases) {
        stick.PointerDown(stick.centre);
        stick.Drag(c.pointer);
        EXPECT_NEAR(stick.Vector().x, c.expected.x, 1e-3f);
        EXPECT_NEAR(stick.Vector().y, c.expected.y, 1e-3f);
        EXPECT_LE(glm::length(stick.KnobOffset()), stick.radius + 1e-3f);
        // The stick must be released here, because it falls back to the axes below only when no
        // pointer holds it.
        stick.PointerUp();
    }
    Input::SetAxisOverride("Horizontal", 1);
    Input::SetAxisOverride("Vertical", 1);
    Frame();
    EXPECT_NEAR(glm::length(stick.Vector()), 1, 1e-5f);  // diagonal keys don't run faster
    stick.useAxesWhenIdle = false;
    EXPECT_EQ(stick.Vector(), glm::vec2(0));
}

// Reads a button each Update, as the player control does.
class ClickProbe final : public Component {
public:
    OnScreenButton* button = nullptr;
    std::vector<int64_t> clicks;
    bool pressInUpdate = false;
    // The click is read before the press is made, so a press from inside Update comes too late for
    // this frame's own check.
    void Update() override {
        if (button->IsClicked()) clicks.push_back(Time::frameCount());
        if (pressInUpdate) {
            button->PointerDown();
            pressInUpdate = false;
        }
    }
};

TEST_F(InputTest, ButtonClickIsSeenInExactlyOneFrame) {
    GameObject& go = GameObject::Create("Jump");
    auto& button = go.AddComponent<OnScreenButton>();
    button.gamepadButton = static_cast<int>(GamepadButton::South);
    auto& probe = go.AddComponent<ClickProbe>();
    probe.button = &button;
    Frame();                 // frame 1
    button.PointerDown();    // between frames: seen in frame 2
    Frame();
    // The button is still held in this third frame but adds no click; holding does not repeat.
    Frame();
    button.PointerUp();
    probe.pressInUpdate = true;  // pressed during frame 4's Update: seen in frame 5
    Frame();
    Frame();
    button.PointerUp();
    Input::SetGamepadButton(GamepadButton::South, true);  // frame 6
    Frame();
    Frame();
    // Frame 2 is the press between frames, 5 the press made during frame 4, and 6 the gamepad
    // button. Frame 7, with the gamepad button still down, adds nothing.
    EXPECT_EQ(probe.clicks, (std::vector<int64_t>{2, 5, 6}));
    EXPECT_TRUE(button.IsPressed());
    go.SetActive(false);
    // The gamepad button is still held, so it is the inactive object alone that makes the button
    // read as released.
    EXPECT_FALSE(button.IsPressed());
}

TEST_F(InputTest, HubGathersMoveButtonsAndLook) {
    GameObject& rig = GameObject::Create("Rig");
    auto& hub = rig.AddComponent<InputHub>();
    auto& stick = rig.AddComponent<OnScreenJoystick>();
    auto& pad = rig.AddComponent<LookPad>();
    auto& run = rig.AddComponent<OnScreenButton>();
    hub.joystick = &stick;
    hub.lookPad = &pad;
    hub.runButton = &run;
    stick.PointerDown({0, 0});
    // Neither centre nor radius is set here, so the 0.5 expected below rests on the joystick's
    // defaults.
    stick.Drag({0, -50});
    run.PointerDown();
    pad.PointerDown({10, 10});
    pad.Drag({30, 10});
    pad.Drag({40, 0});
    Input::SetMousePosition({0, 0});
    Frame();
    // Up on the stick becomes forward, the z part of the move, and y stays zero.
    EXPECT_EQ(hub.MoveInput(), glm::vec3(0, 0, 0.5f));
    EXPECT_TRUE(hub.Run());
    EXPECT_FALSE(hub.Jump());
    // The two drags add up to (30, -10), from (10, 10) to (40, 0), which gives 3 and 1 at 0.1 per
    // pixel with y turned round.
    EXPECT_NEAR(hub.Look().x, 3, 1e-5f);
    EXPECT_NEAR(hub.Look().y, 1, 1e-5f);
    Frame();
    EXPECT_EQ(hub.Look(), glm::vec2(0));  // a drag counts in one frame only

    Input::SetGamepadStick(GamepadStick::Right, {1, 0});
    Frame();
    // A held stick is a turning speed and so is multiplied by the frame time, unlike a drag, which
    // is a fixed amount.
    EXPECT_NEAR(hub.Look().x, hub.stickLookSpeed * kDt, 1e-4f);
    // The right stick is still pushed over when this touch arrives, so the zero look below shows
    // that mobile mode ignores it.
    Input::InjectTouch(1, {5, 5}, TouchPhase::Began);
    Frame();
    EXPECT_TRUE(hub.IsMobile());
    EXPECT_EQ(hub.Look(), glm::vec2(0));  // in mobile mode only the look pad turns the camera
}

}  // namespace
