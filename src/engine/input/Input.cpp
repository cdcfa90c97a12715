/*
 * Builds the input state of each frame from injected and SDL events and answers queries against
 * it. BeginFrame clears the one-frame flags, replays the injected queue, polls SDL and then steps
 * the smoothed key axes. Keys, buttons, mouse moves and touches of both sources go through the
 * same Apply functions, so a query cannot tell them apart. Blocking is checked when a value is
 * read, while events go on being recorded underneath. Axis overrides and the block flag take
 * effect at once, whereas injected events wait for the next BeginFrame.
 */
#include "engine/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <map>
#include <set>
#include <variant>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Time.h"

namespace Engine {
namespace {
// A full-screen ad on top takes the game's keys, axes and gamepad.
bool g_gameInputBlocked = false;
}  // namespace


namespace {

constexpr float kMouseAxisPerPixel = 0.1f;
constexpr float kStickDeadZone = 0.15f;
constexpr float kAxisSensitivity = 3.0f;  // units per second towards a pressed key's value
constexpr float kAxisGravity = 3.0f;      // units per second back to rest

struct KeyEvent { KeyCode key; bool down; };
struct MouseButtonEvent { MouseButton button; bool down; };
struct MouseMoveEvent { glm::vec2 position; };
struct TouchEvent { int64_t finger; glm::vec2 position; TouchPhase phase; };
struct PadButtonEvent { GamepadButton button; bool down; };
struct PadStickEvent { GamepadStick stick; glm::vec2 value; };
using Injected = std::variant<KeyEvent, MouseButtonEvent, MouseMoveEvent, TouchEvent, PadButtonEvent, PadStickEvent>;

// Moves a value towards a target at a fixed rate. From rest with a key held, a frame of 0.1 s adds
// 0.3, so full deflection takes a third of a second.
struct SmoothAxis {
    float value = 0;
    void Step(float target, float dt) {
        // Snap: reversing direction starts from rest, as players expect from keyboard steering.
        if (target != 0 && value != 0 && (target > 0) != (value > 0)) value = 0;
        const float rate = target != 0 ? kAxisSensitivity : kAxisGravity;
        // The min and max make the value stop exactly on the target. After a snap the same step
        // already moves on: 0.6 with target -1 and dt 0.1 drops to 0 and ends at -0.3.
        if (value < target)
            value = std::min(target, value + rate * dt);
        else if (value > target)
            value = std::max(target, value - rate * dt);
    }
};

struct State {
    // held lasts until the release, while down and up mark the change itself and are cleared at
    // the next BeginFrame. The mouse and gamepad sets work the same way.
    std::bitset<kKeyCodeCount> held, down, up;
    std::bitset<3> mouseHeld, mouseDown, mouseUp;
    glm::vec2 mousePos{0.0f}, mouseDelta{0.0f};
    float scroll = 0;
    // A lifted finger stays listed for the frame in which it ended, so that queries can still see
    // its last phase.
    std::vector<Touch> touches;
    bool padConnected = false;
    std::bitset<kGamepadButtonCount> padHeld, padDown, padUp;
    glm::vec2 sticks[2] = {glm::vec2(0.0f), glm::vec2(0.0f)};
    SmoothAxis horizontal, vertical;
    // std::less<> lets a string_view be looked up without building a string first.
    std::map<std::string, float, std::less<>> overrides;
    std::set<std::string, std::less<>> unknownReported;
    std::vector<Injected> queue;
    // Ordered by id, so listeners are called in the order they were added.
    std::map<int, std::function<void(const SDL_Event&)>> listeners;
    int nextListener = 0;
    bool quit = false;
    bool inInputPhase = false;
    SDL_GameController* pad = nullptr;
    bool padSubsystem = false;
};

State& S() {
    static State s;
    return s;
}

// The bitsets are indexed with operator[], which does no range check, so both the writers and the
// queries of key state come through here first.
bool ValidKey(KeyCode k) {
    const int v = static_cast<int>(k);
    return v > 0 && v < kKeyCodeCount;
}

// A flag is set only when the held state really changes, so a repeated press gives no second down.
// A press and release within one frame set both down and up and leave held false, which lets a
// quick tap still show in GetKeyDown.
void ApplyKey(KeyCode key, bool isDown) {
    if (!ValidKey(key)) return;
    State& s = S();
    const size_t i = static_cast<size_t>(key);
    if (isDown && !s.held[i]) s.down[i] = true;
    if (!isDown && s.held[i]) s.up[i] = true;
    s.held[i] = isDown;
}

void ApplyMouseButton(MouseButton b, bool isDown) {
    const int i = static_cast<int>(b);
    if (i < 0 || i >= 3) return;
    State& s = S();
    if (isDown && !s.mouseHeld[i]) s.mouseDown[i] = true;
    if (!isDown && s.mouseHeld[i]) s.mouseUp[i] = true;
    s.mouseHeld[i] = isDown;
}

void ApplyMouseMove(glm::vec2 pos) {
    State& s = S();
    // Adds up over the frame: moves from (10, 10) to (14, 10) and on to (14, 13) give a delta of
    // (4, 3).
    s.mouseDelta += pos - s.mousePos;
    s.mousePos = pos;
}

void ApplyTouch(int64_t finger, glm::vec2 pos, TouchPhase phase) {
    auto& touches = S().touches;
    auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == finger; });
    if (phase == TouchPhase::Began) {
        // New touches go to the end, so the indices of the fingers already down do not shift.
        if (it == touches.end()) it = touches.insert(touches.end(), Touch{finger, pos, glm::vec2(0.0f), phase});
        // Also reached when the finger is already listed, for example lifted and put down again
        // within one frame. The entry is reused, so a finger id is not listed twice.
        it->position = pos;
        it->phase = TouchPhase::Began;
        return;
    }
    if (it == touches.end()) return;  // a move or lift of a finger never seen going down
    // Summed before position is overwritten, so several moves in one frame give the whole
    // distance.
    it->deltaPosition += pos - it->position;
    it->position = pos;
    // A touch that began this frame keeps Began until the next frame, whatever else it did.
    if (it->phase != TouchPhase::Began || phase == TouchPhase::Ended || phase == TouchPhase::Canceled)
        it->phase = phase;
}

void ApplyPadButton(GamepadButton b, bool isDown) {
    const int i = static_cast<int>(b);
    if (i < 0 || i >= kGamepadButtonCount) return;
    State& s = S();
    if (isDown && !s.padHeld[i]) s.padDown[i] = true;
    if (!isDown && s.padHeld[i]) s.padUp[i] = true;
    s.padHeld[i] = isDown;
}

// Clamps each component on its own, so (1, 1) is kept with a length of about 1.41; GetGamepadStick
// limits the length when the stick is read.
void ApplyPadStick(GamepadStick stick, glm::vec2 v) {
    const int i = static_cast<int>(stick);
    if (i == 0 || i == 1) S().sticks[i] = glm::clamp(v, glm::vec2(-1.0f), glm::vec2(1.0f));
}

// Letters, digits and function keys are translated by their offset, which relies on both
// enumerations listing them in the same order without gaps: SDLK_c is 2 past SDLK_a and becomes
// KeyCode::A + 2. Keys with no counterpart become None.
KeyCode FromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_LALT: return KeyCode::LeftAlt;
        default: return KeyCode::None;
    }
}

// Returns false and leaves out untouched for a button with no counterpart, so the result has to be
// checked before out is used.
bool PadButtonFromSdl(Uint8 b, GamepadButton& out) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: out = GamepadButton::South; return true;
        case SDL_CONTROLLER_BUTTON_B: out = GamepadButton::East; return true;
        case SDL_CONTROLLER_BUTTON_X: out = GamepadButton::West; return true;
        case SDL_CONTROLLER_BUTTON_Y: out = GamepadButton::North; return true;
        case SDL_CONTROLLER_BUTTON_BACK: out = GamepadButton::Back; return true;
        case SDL_CONTROLLER_BUTTON_GUIDE: out = GamepadButton::Guide; return true;
        case SDL_CONTROLLER_BUTTON_START: out = GamepadButton::Start; return true;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: out = GamepadButton::LeftStick; return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: out = GamepadButton::RightStick; return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = GamepadButton::LeftShoulder; return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = GamepadButton::RightShoulder; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: out = GamepadButton::DpadUp; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = GamepadButton::DpadDown; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = GamepadButton::DpadLeft; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = GamepadButton::DpadRight; return true;
        default: return false;
    }
}

// Does nothing while a pad is open, so a second one plugged in does not take over. SDL's device
// index is meant for opening only; once open, a pad is recognised by its instance id.
void OpenPad(int deviceIndex) {
    State& s = S();
    if (s.pad || !SDL_IsGameController(deviceIndex)) return;
    s.pad = SDL_GameControllerOpen(deviceIndex);
    s.padConnected = s.pad != nullptr;
    if (s.pad) Log::Info("Gamepad connected: {0}", SDL_GameControllerName(s.pad));
}

// SDL reports finger positions as fractions of the window, so 0.5 across a window 800 wide becomes
// 400. If the window is not found, the size stays 1 by 1 and the fractions pass through unscaled.
glm::vec2 TouchPosition(const SDL_TouchFingerEvent& f) {
    int w = 1, h = 1;
    if (SDL_Window* win = SDL_GetWindowFromID(f.windowID)) SDL_GetWindowSize(win, &w, &h);
    return {f.x * static_cast<float>(w), f.y * static_cast<float>(h)};
}

void HandleSdl(const SDL_Event& e) {
    State& s = S();
    switch (e.type) {
        case SDL_QUIT: s.quit = true; break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeats are dropped, because holding a key is a single press.
            if (!e.key.repeat) ApplyKey(FromSdl(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION:
            // SDL can synthesise mouse motion from a finger. It is skipped so that a touch does
            // not also move the mouse position.
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                ApplyMouseMove({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touches are reported as touches
            const bool isDown = e.type == SDL_MOUSEBUTTONDOWN;
            if (e.button.button == SDL_BUTTON_LEFT) ApplyMouseButton(MouseButton::Left, isDown);
            if (e.button.button == SDL_BUTTON_RIGHT) ApplyMouseButton(MouseButton::Right, isDown);
            if (e.button.button == SDL_BUTTON_MIDDLE) ApplyMouseButton(MouseButton::Middle, isDown);
            break;
        }
        // One frame can bring several wheel events, so they are added up; preciseY keeps the
        // fractions of smooth scrolling.
        case SDL_MOUSEWHEEL: s.scroll += e.wheel.preciseY; break;
        case SDL_FINGERDOWN: ApplyTouch(e.tfinger.fingerId, TouchPosition(e.tfinger), TouchPhase::Began); break;
        case SDL_FINGERMOTION: ApplyTouch(e.tfinger.fingerId, TouchPosition(e.tfinger), TouchPhase::Moved); break;
        case SDL_FINGERUP: ApplyTouch(e.tfinger.fingerId, TouchPosition(e.tfinger), TouchPhase::Ended); break;
        case SDL_CONTROLLERDEVICEADDED: OpenPad(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // The removal event carries an instance id, and comparing it keeps the open pad when
            // some other controller is unplugged.
            if (s.pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(s.pad)) == e.cdevice.which) {
                SDL_GameControllerClose(s.pad);
                s.pad = nullptr;
                s.padConnected = false;
                // With the device closed nothing would release these any more, so held buttons and
                // tilted sticks are put back to rest here.
                s.padHeld.reset();
                s.sticks[0] = s.sticks[1] = glm::vec2(0.0f);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            GamepadButton b;
            if (PadButtonFromSdl(e.cbutton.button, b)) ApplyPadButton(b, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            // SDL's range is -32768 to 32767, so the far negative end comes out slightly below -1
            // and needs the clamps that follow.
            const float v = static_cast<float>(e.caxis.value) / 32767.0f;
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX: s.sticks[0].x = std::clamp(v, -1.0f, 1.0f); break;
                case SDL_CONTROLLER_AXIS_LEFTY: s.sticks[0].y = std::clamp(-v, -1.0f, 1.0f); break;  // up positive
                case SDL_CONTROLLER_AXIS_RIGHTX: s.sticks[1].x = std::clamp(v, -1.0f, 1.0f); break;
                case SDL_CONTROLLER_AXIS_RIGHTY: s.sticks[1].y = std::clamp(-v, -1.0f, 1.0f); break;
                default: break;
            }
            break;
        }
        default: break;
    }
}

void PollSdl() {
    State& s = S();
    // Headless runs have no video: nothing to poll, and SDL must not be started from here.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (!s.padSubsystem) {
        // Set before the attempt, so a failure is logged once and not retried every frame.
        s.padSubsystem = true;
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            Log::Warning("Gamepads are unavailable: {0}", SDL_GetError());
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The state is updated before the listeners run, so a listener that queries Input already
        // sees the effect of this event.
        HandleSdl(e);
        auto listeners = s.listeners;  // a listener may add or remove listeners
        // Walks the copy, so a listener removed by an earlier one is still called for this event,
        // and one added now starts with the next.
        for (auto& [id, fn] : listeners) fn(e);
    }
}

// Opposite keys cancel out to 0, and two keys on the same side count once. Reading through
// Input::GetKey makes blocked keys count as released, so the smoothed axes glide back to rest
// during a block.
float KeyAxis(KeyCode negA, KeyCode negB, KeyCode posA, KeyCode posB) {
    float v = 0;
    if (Input::GetKey(negA) || Input::GetKey(negB)) v -= 1;
    if (Input::GetKey(posA) || Input::GetKey(posB)) v += 1;
    return v;
}

float HorizontalKeys() { return KeyAxis(KeyCode::A, KeyCode::LeftArrow, KeyCode::D, KeyCode::RightArrow); }
float VerticalKeys() { return KeyAxis(KeyCode::S, KeyCode::DownArrow, KeyCode::W, KeyCode::UpArrow); }

// The stronger of keys and stick wins, so neither blocks the other.
float Combine(float keys, float stick) { return std::abs(stick) > std::abs(keys) ? stick : keys; }

enum class AxisKind { Unknown, Horizontal, Vertical, MouseX, MouseY, Scroll };

// Names are matched exactly, including case and spaces.
AxisKind KindOf(std::string_view name) {
    if (name == "Horizontal") return AxisKind::Horizontal;
    if (name == "Vertical") return AxisKind::Vertical;
    if (name == "Mouse X") return AxisKind::MouseX;
    if (name == "Mouse Y") return AxisKind::MouseY;
    if (name == "Mouse ScrollWheel") return AxisKind::Scroll;
    return AxisKind::Unknown;
}

bool Override(std::string_view name, float& out) {
    auto& o = S().overrides;
    auto it = o.find(name);
    if (it == o.end()) return false;
    out = it->second;
    return true;
}

float ReadAxis(std::string_view name, bool raw) {
    float v = 0;
    // Overrides come first, so one may also be set for a name that KindOf does not know, and no
    // error is logged for it.
    if (Override(name, v)) return v;
    State& s = S();
    // The dead zone is already taken out, so a stick at rest gives 0 and leaves the result to the
    // keys.
    const glm::vec2 stick = Input::GetGamepadStick(GamepadStick::Left);
    switch (KindOf(name)) {
        case AxisKind::Horizontal: return Combine(raw ? HorizontalKeys() : s.horizontal.value, stick.x);
        case AxisKind::Vertical: return Combine(raw ? VerticalKeys() : s.vertical.value, stick.y);
        case AxisKind::MouseX: return s.mouseDelta.x * kMouseAxisPerPixel;
        // Window y grows downwards, hence the sign: moving the mouse up by 20 pixels reads as +2.
        case AxisKind::MouseY: return -s.mouseDelta.y * kMouseAxisPerPixel;
        case AxisKind::Scroll: return s.scroll;
        case AxisKind::Unknown: break;
    }
    // insert tells whether the name is new, which limits the error to one per name until Reset.
    if (s.unknownReported.insert(std::string(name)).second) Log::Error("Input axis '{0}' is not set up", name);
    return 0;
}

}  // namespace

// Each call adds another hook. A second BeginFrame in the same frame would clear the down and up
// flags set by the first before the game could read them.
void Input::Install() { Loop::hooks().input.push_back([] { BeginFrame(); }); }

void Input::Reset() {
    g_gameInputBlocked = false;
    State& s = S();
    // The pad must be closed before the state is replaced, as the assignment below only overwrites
    // the pointer.
    if (s.pad) SDL_GameControllerClose(s.pad);
    s = State{};
}

// The order matters: old flags are cleared before new events set them, and the axes are stepped
// last because they read this frame's keys. Injected events are applied before SDL's, so SDL has
// the last word when both touch the same key.
void Input::BeginFrame() {
    State& s = S();
    s.inInputPhase = true;
    s.down.reset();
    s.up.reset();
    s.mouseDown.reset();
    s.mouseUp.reset();
    s.padDown.reset();
    s.padUp.reset();
    s.mouseDelta = glm::vec2(0.0f);
    s.scroll = 0;
    // Ended touches have been visible for a frame and leave now. This has to come before the loop
    // below, which would turn them into Stationary ones that no longer get removed.
    s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(),
                                   [](const Touch& t) {
                                       return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                   }),
                    s.touches.end());
    // Fingers still down count as resting until a move arrives later in this phase.
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
    }
    // The queue is taken out whole before it is replayed. Anything queued from here on, for
    // instance by a listener during PollSdl, waits for the next frame.
    auto queue = std::move(s.queue);
    s.queue.clear();
    for (const Injected& e : queue) {
        std::visit(
            [](const auto& ev) {
                using T = std::decay_t<decltype(ev)>;
                // The branch is picked at compile time for each event type. The final else takes
                // what is left, PadStickEvent, so a type added to Injected needs a branch of its
                // own above it.
                if constexpr (std::is_same_v<T, KeyEvent>) ApplyKey(ev.key, ev.down);
                else if constexpr (std::is_same_v<T, MouseButtonEvent>) ApplyMouseButton(ev.button, ev.down);
                else if constexpr (std::is_same_v<T, MouseMoveEvent>) ApplyMouseMove(ev.position);
                else if constexpr (std::is_same_v<T, TouchEvent>) ApplyTouch(ev.finger, ev.position, ev.phase);
                else if constexpr (std::is_same_v<T, PadButtonEvent>) ApplyPadButton(ev.button, ev.down);
                else ApplyPadStick(ev.stick, ev.value);
            },
            e);
    }
    PollSdl();
    // Unscaled time keeps the axes responding at the same speed when game time is slowed or
    // paused.
    const float dt = Time::unscaledDeltaTime();
    s.horizontal.Step(HorizontalKeys(), dt);
    s.vertical.Step(VerticalKeys(), dt);
    s.inInputPhase = false;
}

void Input::SetGameInputBlocked(bool blocked) { g_gameInputBlocked = blocked; }
bool Input::GameInputBlocked() { return g_gameInputBlocked; }

// Blocking hides the key without releasing it: one still held when the block ends reads as held
// again, with no new down.
bool Input::GetKey(KeyCode key) { return !g_gameInputBlocked && ValidKey(key) && S().held[static_cast<size_t>(key)]; }
bool Input::GetKeyDown(KeyCode key) { return !g_gameInputBlocked && ValidKey(key) && S().down[static_cast<size_t>(key)]; }
bool Input::GetKeyUp(KeyCode key) { return !g_gameInputBlocked && ValidKey(key) && S().up[static_cast<size_t>(key)]; }
// Mouse buttons count as keys here and are not subject to blocking; gamepad buttons do not count.
bool Input::anyKey() { return (!g_gameInputBlocked && S().held.any()) || S().mouseHeld.any(); }

bool Input::GetMouseButton(MouseButton b) {
    const int i = static_cast<int>(b);
    // The range is tested first because the bitset does not check its subscript.
    return i >= 0 && i < 3 && S().mouseHeld[i];
}
bool Input::GetMouseButtonDown(MouseButton b) {
    const int i = static_cast<int>(b);
    return i >= 0 && i < 3 && S().mouseDown[i];
}
bool Input::GetMouseButtonUp(MouseButton b) {
    const int i = static_cast<int>(b);
    return i >= 0 && i < 3 && S().mouseUp[i];
}
glm::vec2 Input::mousePosition() { return S().mousePos; }
glm::vec2 Input::mouseDelta() { return S().mouseDelta; }
float Input::mouseScrollDelta() { return S().scroll; }

// The block is tested before ReadAxis, so overrides and the mouse axes read 0 too, and unknown
// names are not reported meanwhile.
float Input::GetAxis(std::string_view name) { return g_gameInputBlocked ? 0.0f : ReadAxis(name, false); }
float Input::GetAxisRaw(std::string_view name) { return g_gameInputBlocked ? 0.0f : ReadAxis(name, true); }

// The value is stored as given and later returned without clamping or smoothing, by GetAxis and
// GetAxisRaw alike.
void Input::SetAxisOverride(std::string_view name, float value) {
    auto& o = S().overrides;
    auto it = o.find(name);
    if (it == o.end())
        o.emplace(std::string(name), value);
    else
        it->second = value;
}
void Input::ClearAxisOverride(std::string_view name) {
    auto& o = S().overrides;
    if (auto it = o.find(name); it != o.end()) o.erase(it);
}
void Input::ClearAxisOverrides() { S().overrides.clear(); }

// Includes touches that ended this frame, so it can be above zero while AnyTouchHeld is false.
int Input::touchCount() { return static_cast<int>(S().touches.size()); }
Touch Input::GetTouch(int index) {
    auto& t = S().touches;
    // An index out of range gives a default Touch, whose phase reads Began, so compare the index
    // with touchCount first.
    if (index < 0 || index >= static_cast<int>(t.size())) return {};
    return t[static_cast<size_t>(index)];
}
bool Input::AnyTouchHeld() {
    for (const Touch& t : S().touches)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return true;
    return false;
}

// Reports a real device only; injected buttons and sticks work while this is false.
bool Input::GamepadConnected() { return S().padConnected; }
bool Input::GetGamepadButton(GamepadButton b) {
    const int i = static_cast<int>(b);
    return !g_gameInputBlocked && i >= 0 && i < kGamepadButtonCount && S().padHeld[i];
}
bool Input::GetGamepadButtonDown(GamepadButton b) {
    const int i = static_cast<int>(b);
    return !g_gameInputBlocked && i >= 0 && i < kGamepadButtonCount && S().padDown[i];
}
bool Input::GetGamepadButtonUp(GamepadButton b) {
    const int i = static_cast<int>(b);
    return !g_gameInputBlocked && i >= 0 && i < kGamepadButtonCount && S().padUp[i];
}
glm::vec2 Input::GetGamepadStick(GamepadStick stick) {
    const int i = static_cast<int>(stick);
    if (g_gameInputBlocked || (i != 0 && i != 1)) return glm::vec2(0.0f);
    const glm::vec2 v = S().sticks[i];
    const float len = glm::length(v);
    // This return also keeps the division by len below away from zero.
    if (len <= kStickDeadZone) return glm::vec2(0.0f);
    // Rescaled so the stick still reaches full length just past the dead zone's edge.
    const float scaled = std::min(1.0f, (len - kStickDeadZone) / (1 - kStickDeadZone));
    // The direction is kept and only the length changes: (0, 0.575) gives (0.575 - 0.15) / 0.85 =
    // 0.5, so (0, 0.5). A corner of (1, 1) is cut to length 1, about (0.71, 0.71).
    return v / len * scaled;
}

// A key set down stays held over the following frames until a release is queued as well.
void Input::SetKey(KeyCode key, bool down) { S().queue.emplace_back(KeyEvent{key, down}); }
void Input::SetMouseButton(MouseButton button, bool down) { S().queue.emplace_back(MouseButtonEvent{button, down}); }
void Input::SetMousePosition(glm::vec2 position) { S().queue.emplace_back(MouseMoveEvent{position}); }
void Input::InjectTouch(int64_t fingerId, glm::vec2 position, TouchPhase phase) {
    S().queue.emplace_back(TouchEvent{fingerId, position, phase});
}
void Input::SetGamepadButton(GamepadButton button, bool down) {
    S().queue.emplace_back(PadButtonEvent{button, down});
}
void Input::SetGamepadStick(GamepadStick stick, glm::vec2 value) {
    S().queue.emplace_back(PadStickEvent{stick, value});
}

int Input::AddEventListener(std::function<void(const SDL_Event&)> listener) {
    State& s = S();
    // Ids start at 1, so 0 can stand for no listener.
    const int id = ++s.nextListener;
    s.listeners[id] = std::move(listener);
    return id;
}
// An id that is not registered is ignored.
void Input::RemoveEventListener(int id) { S().listeners.erase(id); }
// Stays true once the window has asked to close, until Reset.
bool Input::quitRequested() { return S().quit; }

// At frame count 10 this gives 10 while BeginFrame runs and 11 at other times, when an event has
// to wait for the next input phase.
int64_t Input::eventFrame() { return Time::frameCount() + (S().inInputPhase ? 0 : 1); }

}  // namespace Engine
