#pragma once
// Timed routines as C++20 coroutines. A routine is a function returning Engine::Routine that
// co_awaits the waits below; Routines::Start runs it until its first wait and steps it each frame.
//
//   Engine::Routine Blink(Light& l) {
//       for (;;) { l.Toggle(); co_await Engine::WaitForSeconds{0.5f}; }
//   }
//   Engine::Routines::Start(this, Blink(light));
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace Engine {

struct AsyncOperation;

namespace detail {

enum class WaitKind : uint8_t { None, NextFrame, GameTime, Realtime, Frames, Until, EndOfFrame, Child };

struct RoutinePromise;
using RoutineHandle = std::coroutine_handle<RoutinePromise>;

struct Wait {
    WaitKind kind = WaitKind::None;
    double until = 0;            // GameTime / Realtime deadline
    int64_t frame = 0;           // Frames: first frame that may resume; all kinds: frame the wait began
    std::function<bool()> condition;  // Until
    RoutineHandle child;         // Child
};

struct RoutinePromise {
    Wait wait;
    RoutineHandle parent;        // set while a parent awaits this routine
    bool finished = false;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(RoutineHandle h) noexcept {
            h.promise().finished = true;
            // A nested routine hands control straight back to the routine that awaited it.
            if (auto p = h.promise().parent) return p;
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };

    auto get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
};

}  // namespace detail

/// The return type of a routine function. Owns the coroutine until handed to Routines::Start
/// or awaited by another routine.
class Routine {
public:
    using promise_type = detail::RoutinePromise;

    Routine() = default;
    explicit Routine(detail::RoutineHandle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        // Cleared after destroying: some compilers run a co_await temporary's destructor twice.
        if (h_) std::exchange(h_, {}).destroy();
    }

    bool valid() const { return static_cast<bool>(h_); }
    detail::RoutineHandle release() { return std::exchange(h_, {}); }

    // Awaiting a routine runs it as a nested step: it starts now and the caller goes on when it ends.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(detail::RoutineHandle caller) noexcept;
    void await_resume() noexcept {}

private:
    detail::RoutineHandle h_;
};

inline auto detail::RoutinePromise::get_return_object() {
    return Routine(RoutineHandle::from_promise(*this));
}

namespace detail {
/// Base of the waits below: each wait is its own awaiter and hands its state to the routine's
/// promise when it suspends (moving out, so a doubly destroyed temporary holds nothing).
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Wait `seconds` of scaled game time (never less than one frame).
struct WaitForSeconds : detail::WaitBase {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    void await_suspend(detail::RoutineHandle h) noexcept;
};
/// Wait `seconds` of unscaled time.
struct WaitForSecondsRealtime : detail::WaitBase {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    void await_suspend(detail::RoutineHandle h) noexcept;
};
/// Wait `count` frames (1 = resume next frame).
struct WaitFrames : detail::WaitBase {
    int count = 1;
    explicit WaitFrames(int n = 1) : count(n) {}
    void await_suspend(detail::RoutineHandle h) noexcept;
};
/// Resume on the next frame.
inline WaitFrames NextFrame() { return WaitFrames{1}; }
namespace detail {
void SetUntil(RoutineHandle h, std::function<bool()>* condition, bool negate) noexcept;

// A condition handed from a wait to its routine. The wait objects themselves stay trivially
// destructible: GCC 12 may run the destructor of a temporary in a co_await expression more than
// once, which is harmless only for objects that own nothing.
template <class F>
std::function<bool()>* BoxCondition(F&& f) {
    static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                  "a condition lambda written inside co_await may capture only references, raw pointers and "
                  "plain values (hold owning objects in a local and capture its .get())");
    return new std::function<bool()>(std::forward<F>(f));
}
}  // namespace detail

/// Resume on the first frame in which `condition` holds (checked once per frame, from the next frame on).
struct WaitUntil {
    template <class F>
    WaitUntil(F&& condition) : box_(detail::BoxCondition(std::forward<F>(condition))) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(detail::RoutineHandle h) noexcept { detail::SetUntil(h, std::exchange(box_, nullptr), false); }
    void await_resume() const noexcept {}

private:
    std::function<bool()>* box_;  // handed to the routine when it suspends
};

/// Resume once `condition` holds no longer.
struct WaitWhile {
    template <class F>
    WaitWhile(F&& condition) : box_(detail::BoxCondition(std::forward<F>(condition))) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(detail::RoutineHandle h) noexcept { detail::SetUntil(h, std::exchange(box_, nullptr), true); }
    void await_resume() const noexcept {}

private:
    std::function<bool()>* box_;
};

/// Resume at the end of this frame, after LateUpdate and tweens.
struct WaitForEndOfFrame : detail::WaitBase {
    void await_suspend(detail::RoutineHandle h) noexcept;
};

}  // namespace Engine
