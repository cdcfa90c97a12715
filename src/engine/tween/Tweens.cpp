/*
 * Keeps one shared list of tweens and advances it each time the frame loop runs its tweens hook.
 * Kill and Complete find their tweens through ForEach and only change the tweens' state, so dead
 * entries stay listed until the next Update prunes them. Whatever reads the list therefore filters
 * with Live.
 */
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <vector>

#include "engine/core/Loop.h"
#include "engine/core/Time.h"

namespace Engine {

namespace {

std::vector<std::shared_ptr<detail::TweenCore>>& Active() {
    static std::vector<std::shared_ptr<detail::TweenCore>> list;
    return list;
}

// A tween taken into a sequence stops counting here, since the sequence moves it; playing it from
// this list too would advance it twice.
bool Live(const detail::TweenCore& t) { return !t.killed && !t.nested; }

// Runs `f` on every live top-level tween matching `match`; a copy of the list, since `f` may start or kill tweens.
template <class Match, class F>
int ForEach(Match match, F f) {
    auto snapshot = Active();
    int n = 0;
    // Live is tested again at each step, so a tween killed by an earlier call of f is neither
    // visited nor counted.
    for (auto& t : snapshot)
        if (Live(*t) && match(*t)) {
            f(*t);
            ++n;
        }
    return n;
}

void CompleteTopLevel(detail::TweenCore& t, bool withCallbacks) {
    t.Complete(withCallbacks);
    // A callback run by Complete may already have killed the tween, hence the second look at
    // killed.
    if (t.complete && t.autoKill && !t.killed) t.Kill(true);
}

void Prune() {
    auto& list = Active();
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& t) { return !Live(*t); }), list.end());
}

}  // namespace

// Each call adds another hook, so installing twice without a reset would play every tween twice
// per frame.
void Tweens::Install() { Loop::hooks().tweens.push_back([] { Update(); }); }

void Tweens::Add(std::shared_ptr<detail::TweenCore> tween) {
    if (tween) Active().push_back(std::move(tween));
}

void Tweens::Update() {
    auto& list = Active();
    const int64_t frame = Time::frameCount();
    const double dt = Time::deltaTime();
    const double udt = Time::unscaledDeltaTime();
    // Index loop: callbacks may create tweens (appended, first played next frame) or kill any.
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        // Copying the pointer keeps the tween alive and reachable while its callbacks run, even if
        // an Add reallocates the list.
        std::shared_ptr<detail::TweenCore> t = list[i];
        if (!Live(*t) || t->createdFrame == frame) continue;
        const double step = t->unscaled ? udt : dt;
        // With game time stopped, scaled tweens are skipped entirely while unscaled ones go on.
        if (step <= 0) continue;
        t->Advance(step);
        if (t->complete && t->autoKill && !t->killed) t->Kill(true);
    }
    // Erasing waits until after the loop, because it would shift the indices still to be visited.
    Prune();
}

int Tweens::Kill(std::string_view id, bool complete) {
    // An empty id matches nothing, rather than every tween without one.
    return ForEach([id](const detail::TweenCore& t) { return !t.id.empty() && t.id == id; },
                   [complete](detail::TweenCore& t) {
                       if (complete) t.Complete(false);
                       t.Kill(true);
                   });
}

int Tweens::Kill(const void* target, bool complete) {
    if (!target) return 0;
    return ForEach([target](const detail::TweenCore& t) { return t.target == target; },
                   [complete](detail::TweenCore& t) {
                       if (complete) t.Complete(false);
                       t.Kill(true);
                   });
}

int Tweens::Complete(std::string_view id, bool withCallbacks) {
    // Endless tweens have no end to jump to, so they are left out of the count as well.
    return ForEach([id](const detail::TweenCore& t) { return !t.id.empty() && t.id == id && t.loops >= 0; },
                   [withCallbacks](detail::TweenCore& t) { CompleteTopLevel(t, withCallbacks); });
}

int Tweens::Complete(const void* target, bool withCallbacks) {
    if (!target) return 0;
    return ForEach([target](const detail::TweenCore& t) { return t.target == target && t.loops >= 0; },
                   [withCallbacks](detail::TweenCore& t) { CompleteTopLevel(t, withCallbacks); });
}

// A tween still waiting out its delay counts; a paused or completed one does not.
bool Tweens::IsTweening(const void* target) {
    if (!target) return false;
    for (auto& t : Active())
        if (Live(*t) && t->target == target && t->playing && !t->complete) return true;
    return false;
}

int Tweens::Count() {
    return static_cast<int>(std::count_if(Active().begin(), Active().end(), [](const auto& t) { return Live(*t); }));
}

void Tweens::Clear() {
    // The list is emptied before anything is killed, so code reached from Kill finds no tweens
    // here.
    auto snapshot = std::move(Active());
    Active().clear();
    for (auto& t : snapshot) t->Kill(false);
}

}  // namespace Engine
