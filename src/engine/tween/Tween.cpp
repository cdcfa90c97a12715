/*
 * Builds tweens and sequences and carries out the calls made on their handles. Copies of a handle
 * share one core, so a setting made through one copy shows on the others. The value factories wrap
 * a getter and a setter in a tweener core, which Make registers and returns as a handle; the
 * transform factories then pass it through ForTransform for its target and link. Settings on an
 * empty handle do nothing but still return the handle, so chains hold. Once a sequence has taken a
 * tween, its position belongs to that sequence, and the controls here leave it alone.
 */
#include "engine/tween/Tween.h"

#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweeners.h"
#include "engine/tween/Tweens.h"

namespace Engine {

namespace {

// Runs the tween to its end, then kills it with its OnKill callback unless auto-kill is off. The
// flags are read after Complete because a callback may have killed the tween or changed autoKill,
// and because Complete leaves an endless tween incomplete, which then stays alive.
void CompleteTopLevel(detail::TweenCore& t, bool withCallbacks) {
    t.Complete(withCallbacks);
    if (t.complete && t.autoKill && !t.nested && !t.killed) t.Kill(true);
}

template <class Core>
Tween Make(std::shared_ptr<Core> core, float duration) {
    // The comparison also turns a NaN into 0. A duration of -1 or 0 puts the tween at its end on
    // its first step after the delay.
    core->duration = duration > 0 ? duration : 0;
    Tweens::Add(core);
    return Tween(std::move(core));
}

// SetTarget and SetLink return a reference to the local t, so the move hands its core on to the
// result instead of copying the shared_ptr.
Tween ForTransform(Tween t, Transform& tr) {
    return std::move(t.SetTarget(&tr).SetLink(tr.gameObject()));
}

}  // namespace

// ---- shared settings ---------------------------------------------------------------------------

template <class Self>
Self& TweenHandle<Self>::SetEase(Ease ease) {
    if (core_) {
        core_->ease = ease;
        // Values left from an earlier call would bend the new curve: after SetEase(OutBack, 3), a
        // plain SetEase(OutBack) has to fall back to the overshoot of 1.70158.
        core_->easeParam.reset();
        core_->easePeriod.reset();
    }
    return self();
}

template <class Self>
Self& TweenHandle<Self>::SetEase(Ease ease, float overshootOrAmplitude) {
    if (core_) {
        core_->ease = ease;
        core_->easeParam = overshootOrAmplitude;
        // With no period given, an elastic curve goes back to 0.3 even if an earlier call had set
        // one.
        core_->easePeriod.reset();
    }
    return self();
}

template <class Self>
Self& TweenHandle<Self>::SetEase(Ease ease, float amplitude, float period) {
    if (core_) {
        core_->ease = ease;
        core_->easeParam = amplitude;
        core_->easePeriod = period;
    }
    return self();
}

template <class Self>
Self& TweenHandle<Self>::SetLoops(int loops, LoopType type) {
    if (core_ && !core_->killed) {
        // A sequence needs a finite span for its items, so an endless count is cut to one loop
        // here, just as SequenceCore::Insert does for a tween that was endless before it was
        // added.
        if (core_->nested && loops < 0) {
            Log::Warning("Tween: endless loops can't play inside a sequence; the tween plays one loop");
            loops = 1;
        }
        // Negative counts collapse to -1 and 0 becomes 1: -5 gives -1, 0 gives 1, 3 stays 3.
        core_->loops = loops < 0 ? -1 : std::max(loops, 1);
        core_->loopType = type;
    }
    return self();
}

template <class Self>
Self& TweenHandle<Self>::SetDelay(float seconds) {
    // A negative or NaN delay counts as none. A sequence reads the delay when the tween is added,
    // so it has to be set before that to move the tween on the timeline.
    if (core_) core_->delay = seconds > 0 ? seconds : 0;
    return self();
}

template <class Self>
Self& TweenHandle<Self>::SetAutoKill(bool autoKill) {
    if (core_) core_->autoKill = autoKill;
    return self();
}

template <class Self>
Self& TweenHandle<Self>::SetUpdate(bool unscaledTime) {
    if (core_) core_->unscaled = unscaledTime;
    return self();
}

template <class Self>
Self& TweenHandle<Self>::SetId(std::string id) {
    if (core_) core_->id = std::move(id);
    return self();
}

template <class Self>
Self& TweenHandle<Self>::SetTarget(const void* target) {
    if (core_) core_->target = target;
    return self();
}

template <class Self>
Self& TweenHandle<Self>::SetLink(uint64_t objectOrComponentId) {
    if (core_) core_->link = objectOrComponentId;
    return self();
}

// Passes on the id, so the tween holds no pointer to the object. There is one link slot: a later
// SetLink replaces the earlier one, including the link the transform factories set.
template <class Self>
Self& TweenHandle<Self>::SetLink(const GameObject& go) {
    return SetLink(go.id());
}

template <class Self>
Self& TweenHandle<Self>::SetLink(const Component& c) {
    return SetLink(c.id());
}

// Defines one setter per callback slot; a second call replaces the first callback and an empty
// function clears it. Killed tweens refuse callbacks because Release has emptied the slots or is
// about to, and a callback stored afterwards would keep its captures alive as long as a handle
// exists.
#define KZ_TWEEN_CALLBACK(Name, field)                                        \
    template <class Self>                                                     \
    Self& TweenHandle<Self>::Name(std::function<void()> callback) {           \
        if (core_ && !core_->killed) core_->field = std::move(callback);      \
        return self();                                                        \
    }
KZ_TWEEN_CALLBACK(OnStart, onStart)
KZ_TWEEN_CALLBACK(OnUpdate, onUpdate)
KZ_TWEEN_CALLBACK(OnStepComplete, onStepComplete)
KZ_TWEEN_CALLBACK(OnComplete, onComplete)
KZ_TWEEN_CALLBACK(OnKill, onKill)
#undef KZ_TWEEN_CALLBACK

// ---- controls ----------------------------------------------------------------------------------

template <class Self>
void TweenHandle<Self>::Kill(bool complete) {
    if (!IsActive()) return;
    if (core_->nested) {
        Log::Warning("Tween: a tween inside a sequence can only be killed with its sequence");
        return;
    }
    // Even this silent completion runs OnComplete. An endless tween ignores it and is killed where
    // it stands. If OnComplete itself kills the tween, the Kill below finds it killed and returns,
    // so OnKill runs once.
    if (complete) core_->Complete(false);
    core_->Kill(true);
}

template <class Self>
void TweenHandle<Self>::Complete(bool withCallbacks) {
    if (!IsActive()) return;
    if (core_->nested) {
        Log::Warning("Tween: a tween inside a sequence can only be completed with its sequence");
        return;
    }
    CompleteTopLevel(*core_, withCallbacks);
}

template <class Self>
void TweenHandle<Self>::Pause() {
    // A sequence moves its children through Goto, which doesn't look at the playing flag, so
    // setting it on a nested tween would have no effect.
    if (IsActive() && !core_->nested) core_->playing = false;
}

template <class Self>
void TweenHandle<Self>::Play() {
    if (IsActive() && !core_->nested) core_->playing = true;
}

template <class Self>
void TweenHandle<Self>::Restart() {
    // A tween that was killed on completion is no longer active and can't be restarted; one that
    // has to run again needs SetAutoKill(false).
    if (!IsActive() || core_->nested) return;
    core_->Rewind();
    core_->playing = true;
}

template <class Self>
float TweenHandle<Self>::Elapsed(bool includeLoops) const {
    if (!core_) return 0;
    if (includeLoops) return static_cast<float>(core_->elapsed);
    const double d = core_->Duration();
    if (d <= 0) return 0;
    // At the end all loops count as completed, so the subtraction below would give 0 instead of a
    // full loop.
    if (core_->complete) return static_cast<float>(d);
    // With loops of 2 s and 5 s played, two loops are complete and the result is 5 - 2 * 2 = 1.
    return static_cast<float>(core_->elapsed - d * core_->CompletedLoops());
}

template <class Self>
float TweenHandle<Self>::Duration(bool includeLoops) const {
    if (!core_) return 0;
    return static_cast<float>(includeLoops ? core_->FullDuration() : core_->Duration());
}

// The member templates are defined in this source file and declared extern in the header, so these
// two lines provide the code other files link to. They must stay below the definitions, and a new
// handle type needs its own line.
template class TweenHandle<Tween>;
template class TweenHandle<Sequence>;

// ---- value tweens ------------------------------------------------------------------------------

Tween Tween::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
    return Make(std::make_shared<detail::ValueTweener<float>>(std::move(getter), std::move(setter), end), duration);
}

Tween Tween::To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter, glm::vec2 end,
                float duration) {
    return Make(std::make_shared<detail::ValueTweener<glm::vec2>>(std::move(getter), std::move(setter), end),
                duration);
}

Tween Tween::To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, glm::vec3 end,
                float duration) {
    return Make(std::make_shared<detail::ValueTweener<glm::vec3>>(std::move(getter), std::move(setter), end),
                duration);
}

Tween Tween::To(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, glm::vec4 end,
                float duration) {
    return Make(std::make_shared<detail::ValueTweener<glm::vec4>>(std::move(getter), std::move(setter), end),
                duration);
}

Tween Tween::Color(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, glm::vec4 end,
                   float duration) {
    return To(std::move(getter), std::move(setter), end, duration);
}

Tween Tween::Fade(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, float endAlpha,
                  float duration) {
    // Only the alpha moves; the colour is read again at every step so a tint changed meanwhile stays.
    auto alphaGet = [getter] { return getter().a; };
    // Both lambdas need the getter, so it is copied rather than moved. If the tint becomes (1, 0,
    // 0, 0.8) while the fade stands at 0.4, this writes (1, 0, 0, 0.4).
    auto alphaSet = [getter, setter](float a) {
        glm::vec4 c = getter();
        c.a = a;
        setter(c);
    };
    return To(std::move(alphaGet), std::move(alphaSet), endAlpha, duration);
}

Tween Tween::Fill(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
    // Built here rather than through To, because SetClamp belongs to the tweener and can't be
    // reached through the returned handle. An eased value of 1.1 is then written as 1.
    auto core = std::make_shared<detail::ValueTweener<float>>(std::move(getter), std::move(setter), end);
    core->SetClamp(0.0f, 1.0f);
    return Make(std::move(core), duration);
}

Tween Tween::Rotate(std::function<glm::quat()> getter, std::function<void(glm::quat)> setter, glm::vec3 endEuler,
                    float duration, RotateMode mode) {
    return Make(std::make_shared<detail::RotateTweener>(std::move(getter), std::move(setter), endEuler, mode),
                duration);
}

Tween Tween::Punch(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, glm::vec3 punch,
                   float duration, int vibrato, float elasticity) {
    auto core = std::make_shared<detail::PunchTweener>(std::move(getter), std::move(setter), punch, vibrato,
                                                       elasticity);
    // Replaces the ease the core starts with; a SetEase on the returned handle would still
    // override it.
    core->ease = Ease::Linear;  // the swings carry their own easing
    return Make(std::move(core), duration);
}

// ---- transform tweens --------------------------------------------------------------------------

Tween Tween::Move(Transform& t, glm::vec3 end, float duration) {
    // The lambdas hold a bare pointer to the Transform. The link is what guards it: Advance,
    // Complete and Rewind check the link before they move the tween. Linking the tween to
    // something that outlives the object would take that guard away.
    Transform* p = &t;
    return ForTransform(To([p] { return p->position(); }, [p](glm::vec3 v) { p->SetPosition(v); }, end, duration), t);
}

Tween Tween::LocalMove(Transform& t, glm::vec3 end, float duration) {
    Transform* p = &t;
    return ForTransform(
        To([p] { return p->localPosition(); }, [p](glm::vec3 v) { p->SetLocalPosition(v); }, end, duration), t);
}

Tween Tween::Rotate(Transform& t, glm::vec3 endEuler, float duration, RotateMode mode) {
    Transform* p = &t;
    return ForTransform(
        Rotate([p] { return p->rotation(); }, [p](glm::quat q) { p->SetRotation(q); }, endEuler, duration, mode), t);
}

Tween Tween::LocalRotate(Transform& t, glm::vec3 endEuler, float duration, RotateMode mode) {
    Transform* p = &t;
    return ForTransform(Rotate([p] { return p->localRotation(); }, [p](glm::quat q) { p->SetLocalRotation(q); },
                               endEuler, duration, mode),
                        t);
}

Tween Tween::Scale(Transform& t, glm::vec3 end, float duration) {
    Transform* p = &t;
    return ForTransform(
        To([p] { return p->localScale(); }, [p](glm::vec3 v) { p->SetLocalScale(v); }, end, duration), t);
}

// One number scales the three axes alike: 2 becomes (2, 2, 2).
Tween Tween::Scale(Transform& t, float end, float duration) { return Scale(t, glm::vec3(end), duration); }

Tween Tween::PunchScale(Transform& t, glm::vec3 punch, float duration, int vibrato, float elasticity) {
    Transform* p = &t;
    return ForTransform(Punch([p] { return p->localScale(); }, [p](glm::vec3 v) { p->SetLocalScale(v); }, punch,
                              duration, vibrato, elasticity),
                        t);
}

Tween Tween::PunchPosition(Transform& t, glm::vec3 punch, float duration, int vibrato, float elasticity) {
    Transform* p = &t;
    return ForTransform(Punch([p] { return p->localPosition(); }, [p](glm::vec3 v) { p->SetLocalPosition(v); },
                              punch, duration, vibrato, elasticity),
                        t);
}

// ---- sequences ---------------------------------------------------------------------------------

Sequence Sequence::Create() {
    // A default-constructed Sequence is empty and ignores what is added to it; this is where it
    // gets a core. That core is a SequenceCore, which the cast in seq() relies on.
    Sequence s;
    s.core_ = std::make_shared<detail::SequenceCore>();
    Tweens::Add(s.core_);
    return s;
}

Sequence& Sequence::Append(const Tween& tween) {
    // The current length is taken before the insert: on a 3 s timeline the tween is placed at 3.
    // The core is shared, not copied, so the caller's handle now refers to a nested tween. An
    // empty handle is refused with a logged error.
    if (core_) seq()->Insert(seq()->Duration(), tween.core());
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    // lastPlaced leaves out the delay of the previous tween, so a joined tween starts at the same
    // place and applies its own delay from there.
    if (core_) seq()->Insert(seq()->lastPlaced, tween.core());
    return *this;
}

Sequence& Sequence::Insert(float time, const Tween& tween) {
    if (core_) seq()->Insert(time, tween.core());
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (core_) seq()->AppendInterval(seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (core_) seq()->PrependInterval(seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    // Placed at the current end, the callback adds no length, so a tween appended next starts at
    // the same time.
    if (core_) seq()->InsertCallback(seq()->Duration(), std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> callback) {
    if (core_) seq()->InsertCallback(time, std::move(callback));
    return *this;
}

}  // namespace Engine
