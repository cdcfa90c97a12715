#pragma once
// Tweens and sequences. A handle is cheap to copy; every call on an empty or killed handle does nothing.
//
//   // Move to (0, 2, 0) in 1 s with the default ease (OutQuad), then print:
//   Engine::Tween::Move(transform(), {0, 2, 0}, 1.0f).OnComplete([] { Engine::Log::Info("up"); });
//
//   // Back and forth for ever: out in 2 s, wait 1 s, back in 2 s.
//   _seq = Engine::Sequence::Create()
//              .Append(Engine::Tween::LocalMove(transform(), end, 2))
//              .AppendInterval(1)
//              .Append(Engine::Tween::LocalMove(transform(), start, 2))
//              .SetLoops(-1)
//              .SetLink(gameObject());
//   ...
//   _seq.Kill();
//
// Tweens play on game time (they stop while the time scale is 0) unless SetUpdate(true) asks for the
// unscaled clock. A tween starts counting in the frame after the one that created it, so everything
// built in one frame (a whole sequence) starts together.
//
// Lifetime: tweens made for a Transform are linked to its object and die with it, without running
// any callback. Tweens built from getter/setter lambdas or carrying callbacks that reach into a
// component should be linked to it with SetLink, or killed when it is disabled.
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>

#include "engine/tween/Ease.h"
#include "engine/tween/TweenCore.h"

namespace Engine {

class GameObject;
class Component;
class Transform;

/// How a rotation tween turns towards its end value.
enum class RotateMode : int32_t {
    Fast = 0,           ///< the shortest way to the end orientation
    FastBeyond360 = 1,  ///< through the Euler angles themselves, so 0 -> 720 spins twice
    WorldAxisAdd = 2,   ///< the end value is added to the start, about the axes of the parent space
    LocalAxisAdd = 3,   ///< the end value is added to the start, about the object's own axes
};

/// The settings and controls every tween and sequence share; Self is the handle type, for chaining.
template <class Self>
class TweenHandle {
public:
    /// Easing of the progress; a sequence eases its whole timeline (Linear by default).
    Self& SetEase(Ease ease);
    /// `overshoot` for the back curves, amplitude for the elastic ones.
    Self& SetEase(Ease ease, float overshootOrAmplitude);
    Self& SetEase(Ease ease, float amplitude, float period);
    /// `loops` plays (-1: endless; 0 counts as 1).
    Self& SetLoops(int loops, LoopType type = LoopType::Restart);
    /// Seconds before the first start (inside a sequence it moves the tween later on the timeline).
    Self& SetDelay(float seconds);
    /// Killed on completion (default); otherwise it stays, at its end, until killed.
    Self& SetAutoKill(bool autoKill);
    /// true: play on the unscaled clock.
    Self& SetUpdate(bool unscaledTime);
    Self& SetId(std::string id);
    /// Any address to find the tween by (Tweens::Kill(target)); Transform tweens use the Transform.
    Self& SetTarget(const void* target);
    /// Dies, without callbacks, once the object or component with this id is destroyed.
    Self& SetLink(uint64_t objectOrComponentId);
    Self& SetLink(const GameObject& go);
    Self& SetLink(const Component& c);

    Self& OnStart(std::function<void()> callback);
    /// Every time the tween moves.
    Self& OnUpdate(std::function<void()> callback);
    /// At the end of each loop.
    Self& OnStepComplete(std::function<void()> callback);
    Self& OnComplete(std::function<void()> callback);
    Self& OnKill(std::function<void()> callback);

    /// Stops for good (`complete`: jump to the end first, without inner callbacks). OnKill runs.
    /// A tween inside a sequence can only be killed with its sequence.
    void Kill(bool complete = false);
    /// Jumps to the end; `withCallbacks` also runs the callbacks on the way (sequence callbacks, inner
    /// tweens' callbacks). OnComplete runs in both cases. Endless tweens can't be completed.
    void Complete(bool withCallbacks = false);
    void Pause();
    void Play();
    /// Back to the start values and playing again from the beginning, delay included.
    void Restart();

    bool IsActive() const { return core_ && !core_->killed; }
    bool IsPlaying() const { return IsActive() && core_->playing && !core_->complete; }
    bool IsComplete() const { return core_ && core_->complete; }
    /// Seconds played (delay excluded); of all loops, or of the current one.
    float Elapsed(bool includeLoops = true) const;
    /// Length of one loop, or of all of them (infinity when endless).
    float Duration(bool includeLoops = true) const;
    int CompletedLoops() const { return core_ ? core_->CompletedLoops() : 0; }
    explicit operator bool() const { return IsActive(); }
    bool operator==(const TweenHandle& other) const { return core_ == other.core_; }

    const std::shared_ptr<detail::TweenCore>& core() const { return core_; }

protected:
    TweenHandle() = default;
    explicit TweenHandle(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}
    Self& self() { return static_cast<Self&>(*this); }
    std::shared_ptr<detail::TweenCore> core_;
};

class Sequence;

/// A handle to one tween (or to a sequence, seen as a tween).
class Tween : public TweenHandle<Tween> {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : TweenHandle(std::move(core)) {}

    // ---- plain values through a getter and a setter --------------------------------------------
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
    static Tween To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter, glm::vec2 end,
                    float duration);
    static Tween To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, glm::vec3 end,
                    float duration);
    static Tween To(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, glm::vec4 end,
                    float duration);
    /// A colour (r, g, b, a) of any object.
    static Tween Color(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, glm::vec4 end,
                       float duration);
    /// The alpha of a colour alone.
    static Tween Fade(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, float endAlpha,
                      float duration);
    /// A fill amount; the values set stay within 0..1 even when the ease overshoots.
    static Tween Fill(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
    /// A rotation given as Euler degrees (rigid bodies and the like).
    static Tween Rotate(std::function<glm::quat()> getter, std::function<void(glm::quat)> setter,
                        glm::vec3 endEuler, float duration, RotateMode mode = RotateMode::Fast);
    /// A shake of a vector around its start value that settles back on it; `vibrato` oscillations per
    /// second, `elasticity` 0..1 how far it swings back past the start.
    static Tween Punch(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, glm::vec3 punch,
                       float duration, int vibrato = 10, float elasticity = 1);

    // ---- transforms (target: the Transform; linked to its object) --------------------------------
    static Tween Move(Transform& t, glm::vec3 end, float duration);
    static Tween LocalMove(Transform& t, glm::vec3 end, float duration);
    static Tween Rotate(Transform& t, glm::vec3 endEuler, float duration, RotateMode mode = RotateMode::Fast);
    static Tween LocalRotate(Transform& t, glm::vec3 endEuler, float duration, RotateMode mode = RotateMode::Fast);
    static Tween Scale(Transform& t, glm::vec3 end, float duration);
    static Tween Scale(Transform& t, float end, float duration);
    static Tween PunchScale(Transform& t, glm::vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
    static Tween PunchPosition(Transform& t, glm::vec3 punch, float duration, int vibrato = 10,
                               float elasticity = 1);
};

/// A timeline of tweens, intervals and callbacks that plays as one tween.
class Sequence : public TweenHandle<Sequence> {
public:
    Sequence() = default;
    static Sequence Create();

    /// At the end of the timeline.
    Sequence& Append(const Tween& tween);
    /// At the same time as the item added last.
    Sequence& Join(const Tween& tween);
    /// At `time` seconds.
    Sequence& Insert(float time, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    /// Moves everything later by `seconds`.
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float time, std::function<void()> callback);

    /// This sequence as a tween (to nest it in another sequence).
    operator Tween() const { return Tween(core_); }

private:
    detail::SequenceCore* seq() const { return static_cast<detail::SequenceCore*>(core_.get()); }
};

extern template class TweenHandle<Tween>;
extern template class TweenHandle<Sequence>;

}  // namespace Engine
