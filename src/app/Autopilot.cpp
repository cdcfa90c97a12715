/*
 * Plays the game unattended as a small state machine (menu, session, result) that Tick advances
 * once per frame. In the menu it starts a session, during a session it closes the information
 * window, steers and answers resurrection offers, and in the result state it presses the window's
 * buttons until one lets it out. Level events arriving on the event bus set the flags that Tick
 * reads, so steering happens only between a level's start and finish. Steering turns a navigation
 * path into stick axes and jump key presses, which stay in the input layer until they are replaced
 * or released.
 */
#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "characters/CharacterPlayer.h"
#include "characters/CharactersManager.h"
#include "characters/FollowCamera.h"
#include "characters/ICharacter.h"
#include "characters/SandboxAutopilot.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "monetisation/AdOverlay.h"
#include "presentation/ResultWindow.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "levels/BaseLevelController.h"
#include "monetisation/ResurrectionManager.h"
#include "presentation/InfoLevelWindow.h"
#include "presentation/ResurrectionPanel.h"
#include "ui/MainMenuWindow.h"

namespace Kerfuzz::App {

using Engine::Log;

namespace {
// Scans the live world on every call and returns the first match, or nullptr. Callers look their
// windows up afresh each tick rather than keep pointers, so a window destroyed between frames is
// never reached through a stale one.
template <class T>
T* FindActive() {
    for (Engine::GameObject* go : Engine::World::Get().AllObjects())
        if (!go->IsDestroyed() && go->activeInHierarchy())
            if (auto* c = go->GetComponent<T>(); c && c->enabled()) return c;
    return nullptr;
}
// Distances and headings are measured on the ground plane, so a height difference between the
// character and a path corner doesn't count.
glm::vec3 Flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }
}  // namespace

Autopilot::Autopilot(Engine::Container& container, Policy policy, int sessions)
    : container_(container), policy_(policy), sessions_(sessions) {
    // The steering formulas rely on this range: 1 - skill must not go negative, or delays and jump
    // distances would shrink below their minimum.
    policy_.skill = std::clamp(policy_.skill, 0.0f, 1.0f);
    // Waits use unscaled time, the same clock as Tick, so they don't depend on the game's time
    // scale.
    stateSince_ = Engine::Time::unscaledTimeAsDouble();
    // The bus is optional. Without it nothing here turns running_ on, so Steer is not reached
    // through InLevel.
    bus_ = container_.TryResolve<EventManager>();
    if (bus_) {
        bus_->Subscribe<Event::StartLevel>(this, &Autopilot::OnStartLevel);
        bus_->Subscribe<Event::FinishLevel>(this, &Autopilot::OnFinishLevel);
        bus_->Subscribe<Event::LevelLoad>(this, &Autopilot::OnLevelLoad);
    }
}

// The stick and key are let go first, whether or not there is a bus. The handlers were registered
// with this pointer, so they must be removed before the object goes.
Autopilot::~Autopilot() {
    ReleaseInput();
    if (!bus_) return;
    bus_->Unsubscribe<Event::StartLevel>(this, &Autopilot::OnStartLevel);
    bus_->Unsubscribe<Event::FinishLevel>(this, &Autopilot::OnFinishLevel);
    bus_->Unsubscribe<Event::LevelLoad>(this, &Autopilot::OnLevelLoad);
}

// An emptied path has fewer than two corners, which makes Steer plan a route on its first tick.
// Clearing stuckSince_ keeps a standstill in the previous level from setting off a jump here.
void Autopilot::OnStartLevel() {
    running_ = true;
    path_.Clear();
    nextPathAt_ = 0;
    stuckSince_ = -1;
}

void Autopilot::OnFinishLevel() {
    running_ = false;
    ReleaseInput();
}

// These flags belong to one level load, so a session with several levels closes each information
// window and may accept an offer in each. doublingPressed_ belongs to the session and is reset in
// Tick instead.
void Autopilot::OnLevelLoad() {
    running_ = false;
    infoClosed_ = false;
    offerAnswered_ = false;
    offerSeenAt_ = -1;
}

// Prefers the real menu button; without an active menu it starts a Series session directly.
// Success isn't reported: Tick checks IsSessionStart afterwards and tries again next tick if
// nothing started.
void Autopilot::PressPlay() {
    Log::Info("Autopilot: Play");
    if (auto* menu = FindActive<UI::MainMenuWindow>(); menu && menu->PlayButton) {
        menu->PlayButton->Press();
        return;
    }
    auto& game = container_.Resolve<Game::GameManager>();
    game.SetGameMode(Game::GameMode::Series);
    game.StartSession();
}

// An ad on screen returns before the state machine, so neither steering nor a result button is
// handled beneath it. The jump key is released before that, so an ad can't leave it held.
void Autopilot::Tick() {
    auto& game = container_.Resolve<Game::GameManager>();
    auto& levels = container_.Resolve<Level::LevelManager>();
    const double now = Engine::Time::unscaledTimeAsDouble();
    auto enter = [&](State s) {
        state_ = s;
        stateSince_ = now;
    };
    if (jumpHeld_) {  // a key press lasts one frame
        Engine::Input::SetKey(Engine::KeyCode::Space, false);
        jumpHeld_ = false;
    }
    // An ad on screen is closed once its close button works, as a viewer would (windowed ads wait
    // for the viewer; headless ones end by themselves).
    if (auto* ad = FindActive<Ad::AdOverlay>(); ad && ad->Showing()) {
        if (ad->PressClose()) Log::Info("Autopilot: closing the ad");
        return;
    }
    switch (state_) {
        case State::Menu:
            if (Done()) return;
            if (auto* pilot = FindActive<Character::SandboxAutopilot>()) {  // a course with its own autopilot
                // The other autopilot does the driving here. Returning keeps the state at Menu, so
                // a course like this never adds to sessionsCompleted_.
                pilot->drive = policy_.skill > 0;
                return;
            }
            if (levels.IsSessionStart()) {  // started elsewhere (--level): follow it
                enter(State::Session);
                break;
            }
            // stateSince_ is left alone when the session fails to start, so once the delay has
            // passed each tick tries again without a new wait.
            if (now - stateSince_ >= policy_.pressPlayDelay) {
                PressPlay();
                if (levels.IsSessionStart()) enter(State::Session);
            }
            break;
        case State::Session:
            // Tested before InLevel, so no stick or key is set once the session is over. Clearing
            // doublingPressed_ here lets each session ask for its doubling once.
            if (levels.IsSessionComplite()) {
                ReleaseInput();
                doublingPressed_ = false;
                enter(State::Result);
                break;
            }
            InLevel(now);
            break;
        case State::Result:
            if (game.IsMainLoad() && !game.IsResultClose() && now - stateSince_ >= policy_.resultDelay) {
                // Through the window's own buttons, as a player: a doubling on offer is taken first.
                if (auto* result = UI::ResultWindow::Current()) {
                    // The flag is set only when the press was taken, so a button that isn't ready
                    // is tried again on the next tick.
                    if (!doublingPressed_ && result->PressDoubling()) {
                        doublingPressed_ = true;
                        Engine::Log::Info("Autopilot: doubling the session's reward");
                    }
                    // A refused press leaves the state at Result and the session uncounted. The
                    // count goes up once, on the tick the window is really left.
                    if (!result->PressMainMenu()) break;
                } else {
                    game.OnCloseResult();
                }
                Engine::Log::Info("Autopilot: leaving the result window");
                ++sessionsCompleted_;
                enter(State::Menu);
            }
            break;
    }
}

// Closing the information is a one-time step for each load, guarded by infoClosed_. Offers are
// looked at even when running_ is false, because steering and answering don't depend on each
// other.
void Autopilot::InLevel(double now) {
    auto& game = container_.Resolve<Game::GameManager>();
    if (!infoClosed_) {
        // The level information: close it once its close button shows, as a person would. A level
        // without the window is let go once it is set up.
        auto* info = FindActive<UI::InfoLevelWindow>();
        if (info && info->CanClose()) {
            Log::Info("Autopilot: the level is set up, closing its information");
            info->CloseButton->Press();
            infoClosed_ = true;
        } else if (!info && game.IsLevelLoad() && game.IsLevelLoadComplete()) {
            game.InfoWindowShow();
            infoClosed_ = true;
        }
    }
    if (running_) Steer(now);
    AnswerOffer(now);
}

// Waits a second, then accepts or declines. An offer first seen at 10 s is left alone until 11 s;
// if it was accepted but the panel is still undecided after 25 s, it is closed so the run can't
// hang on it. offerAnswered_ allows one acceptance per level load, so a later offer in the same
// level waits out the 15 s and is declined.
void Autopilot::AnswerOffer(double now) {
    auto* panel = FindActive<UI::ResurrectionPanel>();
    if (!panel || panel->IsDecided()) {
        // Forgetting the time gives the next panel its own full reading delay.
        offerSeenAt_ = -1;
        return;
    }
    if (offerSeenAt_ < 0) offerSeenAt_ = now;
    if (now - offerSeenAt_ < 1.0) return;  // a moment to read it
    auto* resurrection = container_.TryResolve<Resurrection::ResurrectionManager>();
    const bool canPay = resurrection && resurrection->IsPossibly();
    if (policy_.resurrect && canPay && !offerAnswered_ && panel->ApplyButton) {
        Log::Info("Autopilot: resurrecting");
        offerAnswered_ = true;
        panel->ApplyButton->Press();
    } else if ((!canPay || !policy_.resurrect || now - offerSeenAt_ > 15.0) && panel->CloseButton) {
        Log::Info("Autopilot: declining the resurrection");
        panel->CloseButton->Press();
    }
}

void Autopilot::HoldStick(glm::vec2 stick) {
    stick_ = stick;
    Engine::Input::SetAxisOverride("Horizontal", stick.x);
    Engine::Input::SetAxisOverride("Vertical", stick.y);
}

// Clears the overrides instead of setting them to zero, handing the axes back to ordinary input.
// Calling it twice does no harm, as the key is touched only while jumpHeld_ is set.
void Autopilot::ReleaseInput() {
    stick_ = glm::vec2(0.0f);
    Engine::Input::ClearAxisOverride("Horizontal");
    Engine::Input::ClearAxisOverride("Vertical");
    if (jumpHeld_) Engine::Input::SetKey(Engine::KeyCode::Space, false);
    jumpHeld_ = false;
}

// Picks the next corner of the path, decides whether to jump, then turns the direction into
// camera-relative stick axes. Without a level, an active player or a goal it returns early and
// leaves the stick as it was.
void Autopilot::Steer(double now) {
    if (policy_.skill <= 0.0f) return;  // stands still
    auto* level = FindActive<Level::BaseLevelController>();
    auto* camera = FindActive<Character::FollowCamera>();
    Character::ICharacter* player = level ? level->Player() : nullptr;
    if (!level || !player || !player->gameObject().activeInHierarchy()) return;
    const std::optional<glm::vec3> goal = level->Goal();
    if (!goal) return;
    const float skill = policy_.skill;
    const glm::vec3 pos = player->gameObject().transform().position();

    // Look at the path again now and then (more often the better the player), or at once when pushed
    // off it or stuck.
    const float moved = glm::length(Flat(pos - lastPos_));
    lastPos_ = pos;
    // This is distance per tick, not speed: at 60 ticks a second, anything under about 0.6 units a
    // second counts as standing still.
    if (moved < 0.01f) {
        if (stuckSince_ < 0) stuckSince_ = now;
    } else {
        stuckSince_ = -1;
    }
    // The level moved the goal (a new tile to stand on): look at the path at once.
    if (glm::length(Flat(*goal - lastGoal_)) > 0.5f) nextPathAt_ = now;
    lastGoal_ = *goal;
    const float brake = level->GoalBrakeDistance();
    const float toGoal = glm::length(Flat(*goal - pos));
    // Only goals with a brake distance are stood on; with zero the character keeps pushing towards
    // the goal.
    if (brake > 0.0f && toGoal < 0.3f) {
        // Standing on it as asked: not stuck, nothing to press.
        stuckSince_ = -1;
        HoldStick(glm::vec2(0.0f));
        return;
    }
    if (now >= nextPathAt_ || path_.corners.size() < 2) {
        Engine::NavMesh::CalculatePath(pos, *goal, Engine::NavMesh::AllAreas, path_);
        // At skill 0.7 the path is refreshed every 0.44 s, with a heading error of up to 0.18
        // radians either way. The error is drawn only here, so it holds steady between refreshes
        // instead of jittering each frame.
        nextPathAt_ = now + 0.2 + (1.0 - skill) * 0.8;
        headingNoise_ = Engine::Random::Range(-1.0f, 1.0f) * (1.0f - skill) * 0.6f;
    }
    glm::vec3 target = *goal;
    bool linkAhead = false;
    glm::vec3 linkEnd{0.0f};
    if (path_.corners.size() >= 2) {
        // Drop the corners already reached.
        size_t next = 1;
        // The last corner is never dropped, so next stays a valid index. A link start is kept even
        // when close, since passing over it would lose the jump.
        while (next + 1 < path_.corners.size() && glm::length(Flat(path_.corners[next] - pos)) < 0.6f &&
               !path_.IsOffMeshLinkStart(next))
            ++next;
        target = path_.corners[next];
        if (path_.IsOffMeshLinkStart(next) && next + 1 < path_.corners.size()) {
            linkAhead = true;
            linkEnd = path_.corners[next + 1];
        }
    }
    glm::vec3 to = Flat(target - pos);
    // At a gap: jump when at its edge (a better player jumps closer to it), towards the far side.
    const float jumpAt = 0.4f + (1.0f - skill) * 1.2f;
    const bool stuck = stuckSince_ >= 0 && now - stuckSince_ > 1.0;
    if ((linkAhead && glm::length(to) < jumpAt) || stuck) {
        // The 0.8 s gap keeps a jump from being pressed again while the last one may still be
        // under way. Restarting stuckSince_ asks for another full second of standstill before the
        // next unsticking jump.
        if (now - lastJumpAt_ > 0.8) {
            Engine::Input::SetKey(Engine::KeyCode::Space, true);
            jumpHeld_ = true;
            lastJumpAt_ = now;
            if (stuck) stuckSince_ = now;
        }
        if (linkAhead) to = Flat(linkEnd - pos);
        // Brings the next planning forward to at most half a second away, as the old path may no
        // longer fit after a jump.
        nextPathAt_ = std::min(nextPathAt_, now + 0.5);
    }
    const float len = glm::length(to);
    // Dividing by a length this close to zero would give a meaningless direction.
    if (len < 1e-4f) {
        HoldStick(glm::vec2(0.0f));
        return;
    }
    glm::vec3 dir = to / len;
    const float c = std::cos(headingNoise_), s = std::sin(headingNoise_);
    // Turns the direction about the vertical axis by the heading error; its length stays 1.
    dir = glm::vec3(dir.x * c - dir.z * s, 0.0f, dir.x * s + dir.z * c);
    // The stick, seen from the camera the player looks through.
    glm::vec3 forward(0, 0, 1), right(1, 0, 0);
    if (camera) {
        const glm::quat q = camera->transform().rotation();
        forward = Flat(q * glm::vec3(0, 0, 1));
        // A camera looking straight up or down has no horizontal forward, so its up axis stands
        // in; normalising a zero vector would give NaN.
        if (glm::dot(forward, forward) < 1e-8f) forward = Flat(q * glm::vec3(0, 1, 0));
        forward = glm::normalize(forward);
        // The horizontal perpendicular: forward (0,0,1) gives right (1,0,0).
        right = glm::vec3(forward.z, 0, -forward.x);
    }
    float push = std::min(1.0f, 0.55f + 0.45f * skill);
    // With a brake distance of 2 and the goal 1 away, the push is halved.
    if (brake > 0.0f) push *= std::min(1.0f, toGoal / brake);  // slow down on the way in
    HoldStick(glm::vec2(glm::dot(dir, right), glm::dot(dir, forward)) * push);
}

}  // namespace Kerfuzz::App
