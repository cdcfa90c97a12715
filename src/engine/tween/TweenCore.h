#pragma once
// Inner workings of tweens and sequences, shared by the Tween/Sequence handles and the Tweens manager.
// Game code uses engine/tween/Tween.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/tween/Ease.h"

namespace Engine {

enum class LoopType : int32_t {
    Restart = 0,      ///< every loop starts again from the start value
    Yoyo = 1,         ///< every other loop plays backwards
    Incremental = 2,  ///< every loop carries on from where the previous one ended
};

namespace detail {

class TweenCore {
public:
    TweenCore();
    virtual ~TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    // Settings.
    float delay = 0;
    int loops = 1;  // -1: endless
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Unset;
    std::optional<float> easeParam;
    std::optional<float> easePeriod;
    bool autoKill = true;
    bool unscaled = false;
    std::string id;
    const void* target = nullptr;
    uint64_t link = 0;  // object or component id; 0: none
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    // State.
    bool killed = false;
    bool playing = true;
    bool started = false;
    bool complete = false;
    bool nested = false;  // owned by a sequence, which moves it
    int64_t createdFrame = 0;
    double delayElapsed = 0;
    double elapsed = 0;  // seconds across loops, delay excluded

    /// Length of one loop.
    virtual double Duration() const = 0;
    /// Length of every loop together; infinity when endless.
    double FullDuration() const;
    int CompletedLoops() const;
    bool LinkAlive() const;

    /// Moves to `position` (seconds across loops), rendering on the way; `callbacks` fires this tween's
    /// callbacks and those of what it contains. Ignored while this tween is already moving (a callback of
    /// its own asking for a jump).
    void Goto(double position, bool callbacks);
    /// Top-level play: delay first, then `dt` seconds further.
    void Advance(double dt);
    /// Jumps to the end; does nothing for endless tweens. The tween's own OnComplete always fires.
    void Complete(bool withCallbacks);
    /// Back to the start values, as if never played (start values stay captured).
    void Rewind();
    /// Stops for good; `notify` runs OnKill.
    void Kill(bool notify);

    /// Sequences hand each loop's index to what they contain, for incremental loops.
    virtual void SetIncrement(int increment) { increment_ = increment; }
    /// Puts the play state at the start or the end of the tween without rendering anything.
    virtual void ResetState(bool atEnd);

protected:
    /// First start: capture start values.
    virtual void Startup() {}
    /// Shows loop `loop` at `local` seconds (already mirrored for backwards yoyo loops).
    virtual void Render(int loop, double local, bool callbacks) = 0;
    /// A new loop begins (forward) or an earlier loop is re-entered from its end (backward).
    virtual void EnterLoop(int /*loop*/, bool /*forward*/) {}
    /// Just killed: stop what this tween contains.
    virtual void OnKilled() {}
    /// Drops callbacks and contents (breaks handle cycles once the tween is dead).
    virtual void Release();

    int increment_ = 0;

private:
    class BusyScope;
    void GotoImpl(double position, bool callbacks);
    void GotoZeroLength(bool callbacks);
    int LoopAt(double position) const;
    void RenderAt(int loop, double posInLoop, bool callbacks);
    int busy_ = 0;  // > 0 while moving or running a callback; a kill then defers the release
};

/// A tween of one value: start captured at its first start, then Apply(eased progress) each render.
class Tweener : public TweenCore {
public:
    float duration = 0;
    double Duration() const override { return duration; }

protected:
    void Render(int loop, double local, bool callbacks) override;
    /// `eased` is the eased progress of this loop; `increment` the loops to add (incremental loops).
    virtual void Apply(float eased, int increment) = 0;
};

class SequenceCore final : public TweenCore {
public:
    SequenceCore() { ease = Ease::Linear; }
    double Duration() const override { return duration_; }

    /// Adds a tween at `at` seconds (plus its own delay); false with an error logged when it can't be added.
    bool Insert(double at, std::shared_ptr<TweenCore> tween);
    void InsertCallback(double at, std::function<void()> callback);
    void AppendInterval(double seconds);
    void PrependInterval(double seconds);
    /// Where Join puts the next tween: the time the last item was placed at.
    double lastPlaced = 0;

    void SetIncrement(int increment) override;
    void ResetState(bool atEnd) override;

protected:
    void Render(int loop, double local, bool callbacks) override;
    void EnterLoop(int loop, bool forward) override;
    void OnKilled() override;
    void Release() override;

private:
    struct Item {
        double start = 0;
        double span = 0;
        std::shared_ptr<TweenCore> tween;  // null for a callback
        std::function<void()> callback;
    };
    bool CanChange() const;
    void RenderChildren(double to, bool callbacks);
    std::vector<Item> items_;
    double duration_ = 0;
    double cursor_ = -1;  // local time last rendered; below 0 before the start
    int ownLoop_ = 0;     // current loop, handed down for incremental loops
    bool sorted_ = false;
};

}  // namespace detail
}  // namespace Engine
