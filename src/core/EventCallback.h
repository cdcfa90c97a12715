#pragma once
// Callbacks with an identity, so that a subscriber can later remove "the same" subscription by
// binding the same object and the same method again:
//
//   bus.Subscribe<LevelLoad>(this, &Hud::OnLevelLoad);     // object + member function
//   bus.Unsubscribe<LevelLoad>(this, &Hud::OnLevelLoad);   // equal callback: removed
//   bus.Subscribe<LevelLoad>(&OnAnyLevelLoad);             // free or static function
//   bus.Subscribe<LevelLoad>(this, [this] { ... });        // lambda: `this` is the key
//   bus.Unsubscribe<LevelLoad>(this);                      //   ... removed by that key
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

/// What makes two callbacks equal: how they were bound, the target object (or key) and the
/// method or function. Member function pointers are compared by their bytes.
class CallbackId {
public:
    enum class Kind : unsigned char { None, Member, Function, Keyed };

    CallbackId() = default;

    template <class C, class M>
    static CallbackId Member(C* target, M method) {
        static_assert(std::is_member_function_pointer_v<M>);
        static_assert(sizeof(M) <= sizeof(Bytes), "member function pointer larger than expected");
        CallbackId id(Kind::Member, const_cast<std::remove_const_t<C>*>(target), typeid(M));
        std::memcpy(id.method_.data(), &method, sizeof(M));
        return id;
    }
    template <class F>
    static CallbackId Function(F* function) {
        static_assert(std::is_function_v<F>);
        static_assert(sizeof(F*) <= sizeof(Bytes));
        CallbackId id(Kind::Function, nullptr, typeid(F*));
        std::memcpy(id.method_.data(), &function, sizeof(F*));
        return id;
    }
    static CallbackId Keyed(const void* key, const std::type_info& signature) {
        return CallbackId(Kind::Keyed, const_cast<void*>(key), signature);
    }

    Kind kind() const { return kind_; }
    /// The bound object (member), the key (keyed) or null (function).
    void* target() const { return target_; }
    /// The stored member function pointer or function pointer, as type M.
    template <class M>
    M method() const {
        M m;
        std::memcpy(&m, method_.data(), sizeof(M));
        return m;
    }
    /// Text form for messages, e.g. "void (Hud::*)(Kerfuzz::Event::LevelLoad const&) on 0x5581...".
    std::string ToString() const;

    friend bool operator==(const CallbackId& a, const CallbackId& b) {
        return a.kind_ == b.kind_ && a.target_ == b.target_ && a.method_ == b.method_;
    }

private:
    // Two words hold a member function pointer on the Itanium ABI (function or vtable offset,
    // this-adjustment); one more leaves room for other ABIs.
    using Bytes = std::array<unsigned char, 3 * sizeof(void*)>;

    CallbackId(Kind kind, void* target, const std::type_info& signature)
        : kind_(kind), target_(target), signature_(&signature) {}

    Kind kind_ = Kind::None;
    void* target_ = nullptr;
    Bytes method_{};
    const std::type_info* signature_ = nullptr;  // only for ToString
};

namespace EventCallbackDetail {

template <class M>
struct MemberTraits;

#define KERFUZZ_MEMBER_TRAITS(QUALIFIERS)                          \
    template <class C, class R, class... A>                        \
    struct MemberTraits<R (C::*)(A...) QUALIFIERS> {               \
        using Class = C;                                           \
        using Result = R;                                          \
        static constexpr std::size_t Arity = sizeof...(A);         \
    };
KERFUZZ_MEMBER_TRAITS()
KERFUZZ_MEMBER_TRAITS(const)
KERFUZZ_MEMBER_TRAITS(noexcept)
KERFUZZ_MEMBER_TRAITS(const noexcept)
#undef KERFUZZ_MEMBER_TRAITS

}  // namespace EventCallbackDetail

template <class Signature>
class EventCallback;

/// A callable of signature R(A...) with a CallbackId. R is void or bool; A is empty or one
/// record reference T&.
template <class R, class... A>
class EventCallback<R(A...)> {
public:
    /// `method` of `target`; a method taking `const T&` serves a callback of `T&`.
    template <class C, class M>
        requires std::is_member_function_pointer_v<M>
    static EventCallback Bind(C* target, M method) {
        static_assert(std::is_invocable_r_v<R, M, C*, A...>, "method does not match the callback's signature");
        EventCallback cb;
        cb.id_ = CallbackId::Member(target, method);
        cb.call_ = [](const EventCallback& self, A... args) -> R {
            auto* object = static_cast<C*>(self.id_.target());
            return static_cast<R>(std::invoke(self.id_.template method<M>(), object, std::forward<A>(args)...));
        };
        return cb;
    }
    /// A free or static function.
    template <class F>
        requires std::is_function_v<F>
    static EventCallback Bind(F* function) {
        static_assert(std::is_invocable_r_v<R, F*, A...>, "function does not match the callback's signature");
        EventCallback cb;
        cb.id_ = CallbackId::Function(function);
        cb.call_ = [](const EventCallback& self, A... args) -> R {
            return static_cast<R>(self.id_.template method<F*>()(std::forward<A>(args)...));
        };
        return cb;
    }
    /// Any callable, identified by `key` alone (two callbacks with the same key are equal).
    template <class F>
    static EventCallback Keyed(const void* key, F&& callable) {
        using Fn = std::decay_t<F>;
        static_assert(std::is_invocable_r_v<R, Fn&, A...>, "callable does not match the callback's signature");
        EventCallback cb;
        cb.id_ = CallbackId::Keyed(key, typeid(R(A...)));
        cb.functor_ = std::make_shared<Fn>(std::forward<F>(callable));
        cb.call_ = [](const EventCallback& self, A... args) -> R {
            return static_cast<R>(std::invoke(*static_cast<Fn*>(self.functor_.get()), std::forward<A>(args)...));
        };
        return cb;
    }

    R operator()(A... args) const { return call_(*this, std::forward<A>(args)...); }
    const CallbackId& Id() const { return id_; }
    explicit operator bool() const { return call_ != nullptr; }

private:
    CallbackId id_;
    R (*call_)(const EventCallback&, A...) = nullptr;
    std::shared_ptr<void> functor_;  // keyed callables only
};
