/*
 * Moves tweens along their time and turns positions into values and callbacks. Advance uses up the
 * delay and calls Goto, which walks loop by loop and renders each stop; a Tweener eases and
 * applies a value there, while a SequenceCore moves its children through their own Goto. Callbacks
 * may kill the tween they belong to, so killed is checked after those that more work follows, and
 * the busy count puts off the release until the outermost call ends. A sequence must be filled
 * before it starts, because its items are sorted once and then followed by a cursor.
 */
#include "engine/tween/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace Engine::detail {

// Marks a tween as moving for the length of a scope; a tween killed meanwhile is released on exit.
class TweenCore::BusyScope {
public:
    explicit BusyScope(TweenCore& t) : t_(t) { ++t_.busy_; }
    ~BusyScope() {
        // Release clears the callbacks and a sequence's items. Doing that while a callback runs or
        // the items are being walked would destroy them in use, so the last scope to close does
        // it.
        if (--t_.busy_ == 0 && t_.killed) t_.Release();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    TweenCore& t_;
};

TweenCore::TweenCore() : createdFrame(Time::frameCount()) {}

double TweenCore::FullDuration() const {
    if (loops < 0) return std::numeric_limits<double>::infinity();
    return Duration() * std::max(loops, 1);
}

int TweenCore::CompletedLoops() const {
    const double d = Duration();
    // For a zero-length tween elapsed is a mere marker, so no loops are reported until it is
    // complete.
    if (d <= 0) return complete ? std::max(loops, 1) : 0;
    if (complete) return std::max(loops, 1);
    return static_cast<int>(std::floor(elapsed / d));
}

// A link of 0 means the tween is tied to nothing and counts as alive.
bool TweenCore::LinkAlive() const { return link == 0 || World::Get().IsAlive(link); }

int TweenCore::LoopAt(double position) const {
    const double d = Duration();
    if (d <= 0) return 0;
    const double l = std::floor(position / d);
    // The very end belongs to the last loop: with 3 loops of 2 s, position 6 gives 3, which is
    // capped to loop 2, at its local time 2. Endless tweens are capped at the largest int so that
    // the cast stays in range.
    const double last = loops < 0 ? static_cast<double>(std::numeric_limits<int>::max()) : std::max(loops, 1) - 1;
    return static_cast<int>(std::min(l, last));
}

void TweenCore::RenderAt(int loop, double posInLoop, bool callbacks) {
    // Odd yoyo loops run backwards: in loop 1 of a 2 s tween, 0.5 s into the loop renders position
    // 1.5.
    const bool mirrored = loopType == LoopType::Yoyo && loop % 2 == 1;
    Render(loop, mirrored ? Duration() - posInLoop : posInLoop, callbacks);
}

void TweenCore::Goto(double to, bool callbacks) {
    // A call from one of the tween's own callbacks arrives while it is busy and is dropped, so a
    // move can't nest inside itself.
    if (killed || busy_) return;
    BusyScope scope(*this);
    GotoImpl(to, callbacks);
}

void TweenCore::GotoImpl(double to, bool callbacks) {
    if (!started) {
        // Set before Startup and OnStart run, so a sequence already refuses changes inside its own
        // OnStart. Rewinding doesn't clear it, so both run once in a tween's life.
        started = true;
        Startup();
        if (callbacks && onStart) {
            onStart();
            if (killed) return;
        }
    }
    const double d = Duration();
    if (d <= 0) {
        GotoZeroLength(callbacks);
        return;
    }
    const double full = FullDuration();
    to = std::clamp(to, 0.0, full);
    int loop = LoopAt(elapsed);
    const int targetLoop = LoopAt(to);
    if (to >= elapsed) {
        // Each loop passed is rendered at its end, so a long step skips no loop end. With 1 s
        // loops, going from 0.5 to 2.25 renders loop 0 at 1, loop 1 at 1, then loop 2 at 0.25
        // below.
        while (loop < targetLoop) {
            RenderAt(loop, d, callbacks);
            if (killed) return;
            if (callbacks && onStepComplete) {
                onStepComplete();
                if (killed) return;
            }
            ++loop;
            // The position moves to the loop boundary before EnterLoop prepares the next loop.
            elapsed = loop * d;
            EnterLoop(loop, true);
        }
    } else {
        // Going back, each loop is left at its start and the one before is entered at its end.
        // OnStepComplete doesn't run in this direction.
        while (loop > targetLoop) {
            RenderAt(loop, 0, callbacks);
            if (killed) return;
            --loop;
            elapsed = (loop + 1) * d;
            EnterLoop(loop, false);
        }
    }
    elapsed = to;
    RenderAt(loop, to - loop * d, callbacks);
    if (killed) return;
    if (callbacks && onUpdate) {
        onUpdate();
        if (killed) return;
    }
    const bool atEnd = loops >= 0 && to >= full;
    if (!atEnd) {
        // A nested tween can be moved back from its end, for instance by a yoyo sequence; clearing
        // the flag lets it complete again later.
        complete = false;
        return;
    }
    // Being moved to the end again doesn't repeat the completion callbacks.
    if (complete) return;
    complete = true;
    // The loop above reports the loops before the last one, and this reports the last: 3 loops
    // give 3 calls, with OnComplete after the third.
    if (callbacks && onStepComplete) {
        onStepComplete();
        if (killed) return;
    }
    if (callbacks && onComplete) onComplete();
}

// A zero-length tween is at its end at once; an endless one plays one whole loop per call instead of
// spinning forever.
void TweenCore::GotoZeroLength(bool callbacks) {
    if (complete) return;
    // The first call has no loop behind it; later calls of an endless tween enter a new one before
    // rendering.
    if (loops < 0 && elapsed > 0) EnterLoop(1, true);
    elapsed = 1;  // marks "rendered once"; the length is zero either way
    Render(0, 0, callbacks);
    if (killed) return;
    if (callbacks && onUpdate) {
        onUpdate();
        if (killed) return;
    }
    if (callbacks && onStepComplete) {
        onStepComplete();
        if (killed) return;
    }
    if (loops < 0) return;
    complete = true;
    if (callbacks && onComplete) onComplete();
}

void TweenCore::Advance(double dt) {
    if (killed || !playing || complete) return;
    if (!LinkAlive()) {
        // The object this tween moves is gone: its callbacks would reach into it, so none run.
        Kill(false);
        return;
    }
    if (delayElapsed < delay) {
        delayElapsed += dt;
        if (delayElapsed < delay) return;
        // The part of the step beyond the delay is played at once: with a delay of 0.5, 0.4
        // already waited and a step of 0.2, the tween moves by 0.1.
        dt = delayElapsed - delay;
        delayElapsed = delay;
    }
    Goto(elapsed + dt, true);
}

void TweenCore::Complete(bool withCallbacks) {
    // An endless tween has no end to jump to, since its full duration is infinite.
    if (killed || loops < 0 || busy_ || complete) return;
    if (!LinkAlive()) {
        Kill(false);
        return;
    }
    BusyScope scope(*this);
    delayElapsed = delay;
    // Calls GotoImpl directly because Goto would return at once under the scope opened above. That
    // scope also covers the OnComplete call below.
    GotoImpl(FullDuration(), withCallbacks);
    if (!withCallbacks && complete && !killed && onComplete) onComplete();
}

void TweenCore::Rewind() {
    if (killed || busy_) return;
    // Renders the start values silently. The ResetState that follows then clears what rendering
    // leaves behind, such as the complete flag and a sequence's cursor, so callbacks at time 0 can
    // fire again.
    if (started && LinkAlive()) Goto(0, false);
    if (killed) return;
    ResetState(false);
    delayElapsed = 0;
}

// Changes the bookkeeping alone and renders nothing. An endless tween has no end position, so it
// goes to 0 and stays incomplete.
void TweenCore::ResetState(bool atEnd) {
    const double full = FullDuration();
    elapsed = atEnd && std::isfinite(full) ? full : 0;
    complete = atEnd && loops >= 0;
}

void TweenCore::Kill(bool notify) {
    if (killed) return;
    // Set first, so that a Kill from inside onKill returns at once and code still moving this
    // tween stops at its next check.
    killed = true;
    playing = false;
    OnKilled();
    BusyScope scope(*this);  // releases on exit unless the tween is still moving further up
    if (notify && onKill) onKill();
}

void TweenCore::Release() {
    // Handles may keep the core alive long after the kill. Dropping the callbacks frees what they
    // captured and breaks the cycle made by a callback that holds a handle to its own tween.
    onStart = onUpdate = onStepComplete = onComplete = onKill = nullptr;
}

// ---- Tweener -------------------------------------------------------------------------------------

void Tweener::Render(int loop, double local, bool) {
    // A zero duration gives progress 1, the end value, and avoids the division.
    const float t = duration > 0 ? static_cast<float>(std::clamp(local / duration, 0.0, 1.0)) : 1.0f;
    const float e = Evaluate(ease, t, easeParam, easePeriod);
    // The increment tells Apply how many repeats to add up: a tween in its own incremental loop 1,
    // inside a sequence that passes down 2, applies with 3.
    Apply(e, increment_ + (loopType == LoopType::Incremental ? loop : 0));
}

// ---- Sequence ------------------------------------------------------------------------------------

bool SequenceCore::CanChange() const {
    if (killed) {
        Log::Error("Tween: a killed sequence can't be changed");
        return false;
    }
    if (started) {
        Log::Error("Tween: a sequence can't be changed once it has started playing");
        return false;
    }
    return true;
}

bool SequenceCore::Insert(double at, std::shared_ptr<TweenCore> tween) {
    if (!CanChange()) return false;
    if (!tween || tween.get() == this) {
        Log::Error("Tween: a sequence can only take another, valid tween");
        return false;
    }
    // A started tween has already run its Startup, and one that is nested already follows another
    // timeline.
    if (tween->killed || tween->nested || tween->started) {
        Log::Error("Tween: a tween that is killed, playing or already in a sequence can't be added to one");
        return false;
    }
    if (tween->loops < 0) {
        Log::Warning("Tween: endless loops can't play inside a sequence; the tween plays one loop");
        tween->loops = 1;
    }
    at = std::max(at, 0.0);
    tween->nested = true;
    Item item;
    // Delay and full length are fixed into the item here. Placed at 2 with a delay of 0.5 and two
    // loops of 1 s, it starts at 2.5, spans 2 and stretches the timeline to at least 4.5, while
    // lastPlaced stays 2.
    item.start = at + std::max(tween->delay, 0.0f);
    item.span = tween->FullDuration();
    item.tween = std::move(tween);
    duration_ = std::max(duration_, item.start + item.span);
    items_.push_back(std::move(item));
    lastPlaced = at;
    return true;
}

void SequenceCore::InsertCallback(double at, std::function<void()> callback) {
    if (!CanChange() || !callback) return;
    at = std::max(at, 0.0);
    Item item;
    item.start = at;
    item.callback = std::move(callback);
    items_.push_back(std::move(item));
    duration_ = std::max(duration_, at);
    lastPlaced = at;
}

void SequenceCore::AppendInterval(double seconds) {
    if (!CanChange() || seconds <= 0) return;
    // The gap counts as the last item: after an interval of 1 s on a 2 s timeline, a Join starts
    // at 2, together with the gap, and an Append at 3.
    lastPlaced = duration_;
    duration_ += seconds;
}

void SequenceCore::PrependInterval(double seconds) {
    if (!CanChange() || seconds <= 0) return;
    for (Item& it : items_) it.start += seconds;
    duration_ += seconds;
    // Shifted along with the items, so a later Join still meets the item it would have met before.
    lastPlaced += seconds;
}

void SequenceCore::SetIncrement(int increment) {
    increment_ = increment;
    // Passes down the increment from outside plus this sequence's own loop, so nested incremental
    // loops add up: 1 from the parent and own loop 2 give the children 3.
    for (Item& it : items_)
        if (it.tween) it.tween->SetIncrement(increment_ + ownLoop_);
}

void SequenceCore::ResetState(bool atEnd) {
    TweenCore::ResetState(atEnd);
    // The cursor rests before 0 because callbacks fire for times strictly after it; resting at 0
    // would skip those placed at 0.
    cursor_ = atEnd ? duration_ : -1;
    if (!atEnd && loopType == LoopType::Incremental && ownLoop_ != 0) {
        ownLoop_ = 0;
        SetIncrement(increment_);
    }
    for (Item& it : items_)
        if (it.tween) it.tween->ResetState(atEnd);
}

void SequenceCore::Render(int, double local, bool callbacks) {
    // One sort is enough, since rendering happens after the start and a started sequence takes no
    // more items.
    if (!sorted_) {
        // Items play in time order; ties keep the order they were added in.
        std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.start < b.start; });
        sorted_ = true;
    }
    double l = local;
    // Easing bends the time of the whole timeline. Curves that overshoot are clamped: on 4 s, an
    // eased progress of 1.05 gives 4.2, which becomes 4.
    if (ease != Ease::Linear && duration_ > 0)
        l = std::clamp(duration_ * Evaluate(ease, static_cast<float>(local / duration_), easeParam, easePeriod), 0.0,
                       duration_);
    RenderChildren(l, callbacks);
}

void SequenceCore::RenderChildren(double to, bool callbacks) {
    const double from = cursor_;
    cursor_ = to;
    if (to >= from) {
        for (size_t i = 0; i < items_.size(); ++i) {
            Item& it = items_[i];
            if (!it.tween) {
                // The window leaves out its start and includes its end, so a callback at 2 fires
                // on the step from 1 to 2 and not again on the step from 2 to 3.
                if (callbacks && it.callback && from < it.start && it.start <= to) {
                    it.callback();
                    if (killed) return;
                }
                continue;
            }
            std::shared_ptr<TweenCore> child = it.tween;
            if (child->killed || !child->LinkAlive()) continue;  // its object is gone: skip it, play the rest
            // Holds back the child's Startup until the timeline reaches it, after the items before
            // it have moved.
            if (!child->started && to < it.start) continue;
            const double ct = std::clamp(to - it.start, 0.0, it.span);
            // A child resting at its end gets no further moves, so its OnUpdate doesn't keep
            // firing.
            if (child->started && ct == child->elapsed) continue;
            child->Goto(ct, callbacks);
            if (killed) return;
        }
        return;
    }
    // Backwards (yoyo loops, rewinds): last item first, timed callbacks stay silent.
    for (size_t i = items_.size(); i-- > 0;) {
        Item& it = items_[i];
        if (!it.tween) continue;
        std::shared_ptr<TweenCore> child = it.tween;
        // A child that hasn't started has changed nothing, so there is nothing to take back. Where
        // several children move one value, the earliest is written last and its value stays.
        if (child->killed || !child->started || !child->LinkAlive()) continue;
        const double ct = std::clamp(to - it.start, 0.0, it.span);
        if (ct == child->elapsed) continue;
        child->Goto(ct, callbacks);
        if (killed) return;
    }
}

void SequenceCore::EnterLoop(int loop, bool forward) {
    switch (loopType) {
        case LoopType::Restart:
            if (forward) {
                RenderChildren(0, false);  // back to the start values, last item first
                cursor_ = -1;              // so callbacks at 0 fire again
            } else {
                // A restart loop entered from behind begins with its children at their ends.
                RenderChildren(duration_, false);
            }
            break;
        // The next yoyo loop starts where this one stopped, so the children and the cursor are
        // already in place.
        case LoopType::Yoyo: break;
        case LoopType::Incremental:
            ownLoop_ = loop;
            SetIncrement(increment_);
            // The children's positions are reset without rendering, so the values stay where they
            // are and the next loop builds on them through the larger increment.
            for (Item& it : items_)
                if (it.tween) it.tween->ResetState(!forward);
            cursor_ = forward ? -1 : duration_;
            break;
    }
}

void SequenceCore::OnKilled() {
    // Children die with the sequence, but their OnKill callbacks don't run.
    for (Item& it : items_)
        if (it.tween) it.tween->Kill(false);
}

void SequenceCore::Release() {
    TweenCore::Release();
    items_.clear();
}

}  // namespace Engine::detail
