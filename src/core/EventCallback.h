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

/// A callback call with the record's address, as a plain function of the callback object.
using EventInvokeFn = bool (*)(const void* callback, void* record);

template <class Signature>
class EventCallback;

/// A callable of signature R(A...) with a CallbackId. R is void or bool; A is empty or one
/// record reference T&.
template <class R, class... A>
class EventCallback<R(A...)> {
    static_assert(sizeof...(A) <= 1 && (std::is_lvalue_reference_v<A> && ...), "no argument or one T&");

public:
    /// `method` of `target`; a method taking `const T&` serves a callback of `T&`.
    template <class C, class M>
        requires std::is_member_function_pointer_v<M>
    static EventCallback Bind(C* target, M method) {
        static_assert(std::is_invocable_r_v<R, M, C*, A...>, "method does not match the callback's signature");
        return Make<&CallMember<C, M>>(CallbackId::Member(target, method), nullptr);
    }
    /// A free or static function.
    template <class F>
        requires std::is_function_v<F>
    static EventCallback Bind(F* function) {
        static_assert(std::is_invocable_r_v<R, F*, A...>, "function does not match the callback's signature");
        return Make<&CallFunction<F>>(CallbackId::Function(function), nullptr);
    }
    /// Any callable, identified by `key` alone (two callbacks with the same key are equal).
    template <class F>
    static EventCallback Keyed(const void* key, F&& callable) {
        using Fn = std::decay_t<F>;
        static_assert(std::is_invocable_r_v<R, Fn&, A...>, "callable does not match the callback's signature");
        return Make<&CallFunctor<Fn>>(CallbackId::Keyed(key, typeid(R(A...))),
                                      std::make_shared<Fn>(std::forward<F>(callable)));
    }

    R operator()(A... args) const { return call_(*this, std::forward<A>(args)...); }
    /// The bus's entry point: `record` points at the record (ignored without an argument);
    /// returns the callback's result, or true for a callback without one.
    bool InvokeErased(void* record) const { return erased_(this, record); }
    /// InvokeErased as a plain function of this object, for tight loops.
    EventInvokeFn Erased() const { return erased_; }

    const CallbackId& Id() const { return id_; }
    explicit operator bool() const { return call_ != nullptr; }

private:
    using Body = R (*)(const EventCallback&, A...);

    template <Body body>
    static EventCallback Make(CallbackId id, std::shared_ptr<void> functor) {
        EventCallback cb;
        cb.id_ = id;
        cb.functor_ = std::move(functor);
        cb.call_ = body;
        cb.erased_ = &ErasedCall<body>;
        return cb;
    }
    // Each body is a template argument of ErasedCall, so it inlines there: one indirect call
    // from the bus to the subscriber's method.
    template <Body body>
    static bool ErasedCall(const void* self, [[maybe_unused]] void* record) {
        const auto& cb = *static_cast<const EventCallback*>(self);
        if constexpr (std::is_void_v<R>) {
            body(cb, *static_cast<std::remove_reference_t<A>*>(record)...);
            return true;
        } else {
            return body(cb, *static_cast<std::remove_reference_t<A>*>(record)...);
        }
    }
    template <class C, class M>
    static R CallMember(const EventCallback& self, A... args) {
        auto* object = static_cast<C*>(self.id_.target());
        return static_cast<R>(std::invoke(self.id_.template method<M>(), object, std::forward<A>(args)...));
    }
    template <class F>
    static R CallFunction(const EventCallback& self, A... args) {
        return static_cast<R>(self.id_.template method<F*>()(std::forward<A>(args)...));
    }
    template <class Fn>
    static R CallFunctor(const EventCallback& self, A... args) {
        return static_cast<R>(std::invoke(*static_cast<Fn*>(self.functor_.get()), std::forward<A>(args)...));
    }

    CallbackId id_;
    Body call_ = nullptr;
    EventInvokeFn erased_ = nullptr;
    std::shared_ptr<void> functor_;  // keyed callables only
};
