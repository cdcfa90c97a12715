/*
 * Runs coroutines as tasks that are resumed once per frame step when their wait is over. Each
 * awaited object stores a Wait in its routine's promise; StepAll visits the tasks, Advance finds
 * the innermost routine, and Ready decides from that Wait whether to resume it. All tasks live in
 * one shared Scheduler, whose depth and stepping fields tell when a coroutine frame may be
 * running. While either is set, stopped tasks are only marked, and Sweep frees them later.
 */
#include "engine/routines/Routines.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine {

namespace detail {

// Rethrows only to tell the exception types apart for the log; nothing leaves the coroutine. It
// then reaches its final suspend as usual, so a parent awaiting it carries on as if it had
// returned normally.
void RoutinePromise::unhandled_exception() noexcept {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Log::Error("A routine failed: {0}", e.what());
    } catch (...) {
        Log::Error("A routine failed with an unknown error");
    }
    finished = true;
}

}  // namespace detail

using detail::RoutineHandle;
using detail::Wait;
using detail::WaitKind;

std::coroutine_handle<> Routine::await_suspend(RoutineHandle caller) noexcept {
    // The caller's Wait points to the child and the child's promise points back: Leaf follows the
    // first link down, and the final awaiter follows the second up. The child's handle stays owned
    // by the Routine being awaited.
    caller.promise().wait = Wait{WaitKind::Child, 0, Time::frameCount(), {}, h_};
    h_.promise().parent = caller;
    return h_;  // start the nested routine right away
}

namespace {
void SetWait(RoutineHandle h, Wait w) {
    // Frames already carries its target frame. Other kinds get the current frame, which Ready uses
    // to hold them until a later one.
    w.frame = w.kind == WaitKind::Frames ? w.frame : Time::frameCount();
    h.promise().wait = std::move(w);
}
}  // namespace

void WaitForSeconds::await_suspend(RoutineHandle h) noexcept {
    SetWait(h, Wait{WaitKind::GameTime, Time::timeAsDouble() + seconds, 0, {}, {}});
}
void WaitForSecondsRealtime::await_suspend(RoutineHandle h) noexcept {
    SetWait(h, Wait{WaitKind::Realtime, Time::unscaledTimeAsDouble() + seconds, 0, {}, {}});
}
void WaitFrames::await_suspend(RoutineHandle h) noexcept {
    // A count of 0 or less is taken as 1. Waiting 3 frames from frame 100 gives 103.
    SetWait(h, Wait{WaitKind::Frames, 0, Time::frameCount() + std::max(1, count), {}, {}});
}
void detail::SetUntil(RoutineHandle h, std::function<bool()>* box, bool negate) noexcept {
    std::unique_ptr<std::function<bool()>> owned(box);
    std::function<bool()> condition = owned ? std::move(*owned) : std::function<bool()>{};
    // An empty condition isn't wrapped, since calling it would throw; Ready treats it as met.
    if (negate && condition) condition = [c = std::move(condition)] { return !c(); };
    SetWait(h, Wait{WaitKind::Until, 0, 0, std::move(condition), {}});
}
void WaitForEndOfFrame::await_suspend(RoutineHandle h) noexcept {
    SetWait(h, Wait{WaitKind::EndOfFrame, 0, 0, {}, {}});
}

namespace {

struct Task {
    uint64_t id;
    // Only compared as an address, never dereferenced.
    const void* owner;
    std::string tag;
    RoutineHandle root;
    bool killed = false;
};

struct Scheduler {
    std::vector<std::unique_ptr<Task>> tasks;  // stable addresses: resuming may start new tasks
    // Points into tasks without owning, so an entry must go when its task does.
    std::unordered_map<uint64_t, Task*> byId;
    uint64_t nextId = 0;
    int depth = 0;         // routines being resumed right now (starts may nest)
    bool stepping = false;
};

Scheduler& S() {
    static Scheduler s;
    return s;
}

// If A awaits B and B awaits C, this gives C, the one routine whose wait matters. It stops above a
// finished child.
RoutineHandle Leaf(RoutineHandle h) {
    while (h.promise().wait.kind == WaitKind::Child && h.promise().wait.child && !h.promise().wait.child.done())
        h = h.promise().wait.child;
    return h;
}

bool Ready(const Wait& w, bool endOfFrame) {
    // Tested before the frame rule below, so this wait can end in the same frame it began.
    if (w.kind == WaitKind::EndOfFrame) return endOfFrame;
    if (endOfFrame) return false;
    // Every other wait lasts at least until the next frame.
    if (w.kind != WaitKind::Frames && Time::frameCount() <= w.frame) return false;
    switch (w.kind) {
        case WaitKind::None:
        case WaitKind::NextFrame: return true;
        case WaitKind::GameTime: return Time::timeAsDouble() >= w.until;
        case WaitKind::Realtime: return Time::unscaledTimeAsDouble() >= w.until;
        case WaitKind::Frames: return Time::frameCount() >= w.frame;
        case WaitKind::Until: return !w.condition || w.condition();
        case WaitKind::Child: return true;  // a finished child: resume the parent
        case WaitKind::EndOfFrame: return false;
    }
    return false;
}

void DestroyTask(Task& t) {
    if (t.root) t.root.destroy();  // destroys nested routines held in the frame too
    // Cleared so that Sweep can pass over a task Kill has already destroyed.
    t.root = {};
}

// Resume one task if its innermost wait is over. Returns false when the task has ended.
bool Advance(Task& t, bool endOfFrame) {
    if (t.killed || !t.root || t.root.done()) return false;
    RoutineHandle leaf = Leaf(t.root);
    if (leaf.promise().finished) return false;
    if (!Ready(leaf.promise().wait, endOfFrame)) return true;
    if (t.killed) return false;  // a wait condition may have stopped this very task
    // Reset before resuming, because the routine stores its next wait during resume and a later
    // reset would wipe it.
    leaf.promise().wait = Wait{};
    auto& s = S();
    ++s.depth;
    leaf.resume();
    --s.depth;
    return !t.killed && !t.root.done();
}

void Sweep() {
    auto& s = S();
    // Erasing now could free a frame still on the call stack or shift the tasks StepAll is
    // indexing.
    if (s.stepping || s.depth > 0) return;
    auto it = std::remove_if(s.tasks.begin(), s.tasks.end(), [&](std::unique_ptr<Task>& t) {
        if (t->killed || !t->root || t->root.done()) {
            DestroyTask(*t);
            s.byId.erase(t->id);
            return true;
        }
        return false;
    });
    s.tasks.erase(it, s.tasks.end());
}

Task* FindTask(uint64_t id) {
    auto it = S().byId.find(id);
    return it == S().byId.end() ? nullptr : it->second;
}

void Kill(Task& t) {
    if (t.killed) return;
    t.killed = true;
    // A task can't free its own frame while it runs; the sweep does it after it suspends.
    // Nor may any routine that is mid-resume further up the call stack; those wait for the sweep.
    if (S().depth == 0 && !S().stepping) DestroyTask(t);
}

}  // namespace

RoutineId Routines::Start(const void* owner, Routine routine, std::string tag) {
    RoutineHandle h = routine.release();
    if (!h) return {};
    auto& s = S();
    const uint64_t id = ++s.nextId;
    // Listed before its first run, so the routine can already be found and stopped by owner or tag
    // while it runs.
    s.tasks.push_back(std::make_unique<Task>(Task{id, owner, std::move(tag), h}));
    Task* t = s.tasks.back().get();
    s.byId[id] = t;
    ++s.depth;
    h.resume();
    --s.depth;
    // The task pointer is still valid: depth was above zero during the resume, so no sweep could
    // free it.
    if (t->killed || t->root.done()) Sweep();
    return RoutineId{id};
}

bool Routines::Stop(RoutineId id) {
    Task* t = FindTask(id.value);
    if (!t || t->killed) return false;
    Kill(*t);
    Sweep();
    return true;
}

int Routines::StopAll(const void* owner) {
    int n = 0;
    for (auto& t : S().tasks)
        if (t->owner == owner && !t->killed) {
            // Kill leaves the list itself alone; sweeping inside the loop would break the
            // iteration.
            Kill(*t);
            ++n;
        }
    if (n) Sweep();
    return n;
}

int Routines::KillByTag(std::string_view tag) {
    int n = 0;
    for (auto& t : S().tasks)
        if (!t->killed && t->tag == tag) {
            Kill(*t);
            ++n;
        }
    if (n) Sweep();
    return n;
}

bool Routines::IsRunning(RoutineId id) {
    Task* t = FindTask(id.value);
    return t && !t->killed && t->root && !t->root.done();
}

int Routines::Count() {
    int n = 0;
    for (auto& t : S().tasks)
        if (!t->killed && t->root && !t->root.done()) ++n;
    return n;
}

static void StepAll(bool endOfFrame) {
    auto& s = S();
    s.stepping = true;
    // Routines started during the step join next frame; index loop because starts append.
    const size_t n = s.tasks.size();
    for (size_t i = 0; i < n; ++i) Advance(*s.tasks[i], endOfFrame);
    s.stepping = false;
    Sweep();
}

void Routines::Step() { StepAll(false); }
void Routines::StepEndOfFrame() { StepAll(true); }

// Frees every frame at once, without the deferral Kill uses, so call it only when no routine is
// running. nextId carries on, so old ids never match new routines.
void Routines::Clear() {
    auto& s = S();
    for (auto& t : s.tasks) DestroyTask(*t);
    s.tasks.clear();
    s.byId.clear();
}

}  // namespace Engine
