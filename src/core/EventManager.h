#pragma once
// The event bus. Every notification in the game is an event record sent by class; subscribers
// are called synchronously, inside the sender's call, on a snapshot of the subscription list.
//
//   bus.Subscribe<Kerfuzz::Event::FinishLevel>(this, &Hud::OnFinishLevel);  // void OnFinishLevel(const FinishLevel&)
//   bus.Send(Kerfuzz::Event::FinishLevel{.IsWin = true});
//   bus.Unsubscribe<Kerfuzz::Event::FinishLevel>(this, &Hud::OnFinishLevel);
//
// Callbacks come in four forms, picked from the method's signature: void(), void(const T&) or
// void(T&), bool(), bool(const T&) or bool(T&). A bool callback returning false stops the send
// after its priority group. Subscriptions are "the same" when bound to the same object and the
// same method (see EventCallback.h); subscribing the same one twice to a class is an argument
// error. Records are handed to subscribers by reference and must not be kept.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/EventCallback.h"
#include "core/EventClass.h"
#include "engine/di/Lifecycle.h"

/// Priority of a subscription; groups are called in ascending order.
enum class SubscribeTypeEnum : std::int32_t { Pre = -1, Normal = 0, Post = 1 };

/// A class type that can travel as an event record.
template <class T>
concept EventRecord = std::is_class_v<T> && !std::is_convertible_v<const T&, std::string_view> &&
                      !std::is_same_v<std::remove_cv_t<T>, EventClass>;

class EventManager : public Engine::IInitializable, public Engine::IDisposable {
public:
    /// One subscription: a callback with its priority.
    class EventHandler {
    public:
        explicit EventHandler(SubscribeTypeEnum subscribeType) : subscribeType_(subscribeType) {}
        virtual ~EventHandler() = default;
        EventHandler(const EventHandler&) = delete;
        EventHandler& operator=(const EventHandler&) = delete;

        SubscribeTypeEnum SubscribeType() const { return subscribeType_; }
        /// Identity of the subscriber's callback (two subscriptions are the same when equal).
        virtual const CallbackId& Handler() const = 0;
        /// Calls the callback with `record`, an object of the subscribed class. False asks the
        /// send to stop after the current priority group.
        virtual bool Invoke(void* record) const = 0;
        /// The call Invoke makes, as a plain function and its first argument (kept by snapshots).
        struct Direct {
            EventInvokeFn fn;
            const void* callback;
        };
        virtual Direct DirectCall() const = 0;

    private:
        SubscribeTypeEnum subscribeType_;
    };

    /// The entry for a callback of one signature; the four handler kinds below are its names.
    template <class Signature>
    class CallbackHandler;
    /// Callback without a result; T = void: without arguments, else taking the record.
    template <class T = void>
    class ActionHandler;
    /// Callback returning bool; T = void: without arguments, else taking the record.
    template <class T = void>
    class FuncHandler;

    EventManager() = default;
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    /// Writes "Event manager initialized".
    void Initialize() override;
    void Dispose() override {}

    // ---- aliases ----------------------------------------------------------------------------

    /// Adds each alias, in order, as a name for `eventClass`; a taken alias keeps its class (error logged).
    void RegisterAlias(EventClass eventClass, const std::vector<std::string>& aliases);
    template <EventRecord T>
    void RegisterAlias(const std::vector<std::string>& aliases) {
        RegisterAlias(EventClass::Of<T>(), aliases);
    }
    /// Removes each listed alias that exists, whichever class it names; returns how many went.
    int UnregisterAlias(EventClass eventClass, const std::vector<std::string>& aliases);
    /// The class registered under `alias`, or an invalid EventClass.
    EventClass FindAlias(std::string_view alias) const;

    // ---- subscribing ------------------------------------------------------------------------
    // Each throws std::invalid_argument("Already subscription ...") when an equal callback is
    // already subscribed to T, whatever its priority; the list is then unchanged.

    template <EventRecord T>
    void Subscribe(EventCallback<void()> callback, SubscribeTypeEnum type = SubscribeTypeEnum::Normal) {
        Add(EventClass::Of<T>(), std::make_unique<ActionHandler<>>(std::move(callback), type));
    }
    template <EventRecord T>
    void Subscribe(EventCallback<void(T&)> callback, SubscribeTypeEnum type = SubscribeTypeEnum::Normal) {
        Add(EventClass::Of<T>(), std::make_unique<ActionHandler<T>>(std::move(callback), type));
    }
    template <EventRecord T>
    void Subscribe(EventCallback<bool()> callback, SubscribeTypeEnum type = SubscribeTypeEnum::Normal) {
        Add(EventClass::Of<T>(), std::make_unique<FuncHandler<>>(std::move(callback), type));
    }
    template <EventRecord T>
    void Subscribe(EventCallback<bool(T&)> callback, SubscribeTypeEnum type = SubscribeTypeEnum::Normal) {
        Add(EventClass::Of<T>(), std::make_unique<FuncHandler<T>>(std::move(callback), type));
    }

    /// `method` of `target`; its signature picks the form.
    template <EventRecord T, class C, class M>
        requires std::is_member_function_pointer_v<M>
    void Subscribe(C* target, M method, SubscribeTypeEnum type = SubscribeTypeEnum::Normal) {
        using Traits = EventCallbackDetail::MemberTraits<M>;
        using Callback = FormOf<T, typename Traits::Result, Traits::Arity>;
        Subscribe<T>(Callback::Bind(target, method), type);
    }
    /// A free or static function; its signature picks the form.
    template <EventRecord T, class F>
        requires std::is_function_v<F>
    void Subscribe(F* function, SubscribeTypeEnum type = SubscribeTypeEnum::Normal) {
        using Callback = FormOfCallable<T, F*>;
        Subscribe<T>(Callback::Bind(function), type);
    }
    /// Any callable (lambda), identified by `key`: Unsubscribe<T>(key) removes it.
    template <EventRecord T, class F>
        requires(!std::is_member_function_pointer_v<std::decay_t<F>> &&
                 (std::is_invocable_v<std::decay_t<F>&, T&> || std::is_invocable_v<std::decay_t<F>&>))
    void Subscribe(const void* key, F&& callable, SubscribeTypeEnum type = SubscribeTypeEnum::Normal) {
        using Callback = FormOfCallable<T, std::decay_t<F>>;
        Subscribe<T>(Callback::Keyed(key, std::forward<F>(callable)), type);
    }

    // ---- unsubscribing ----------------------------------------------------------------------
    // Each removes T's subscriptions with an equal callback; true when at least one went.

    template <EventRecord T, class Signature>
    bool Unsubscribe(const EventCallback<Signature>& callback) {
        return Remove(EventClass::Of<T>(), callback.Id());
    }
    template <EventRecord T, class C, class M>
        requires std::is_member_function_pointer_v<M>
    bool Unsubscribe(C* target, M method) {
        return Remove(EventClass::Of<T>(), CallbackId::Member(target, method));
    }
    template <EventRecord T, class F>
        requires std::is_function_v<F>
    bool Unsubscribe(F* function) {
        return Remove(EventClass::Of<T>(), CallbackId::Function(function));
    }
    template <EventRecord T>
    bool Unsubscribe(const void* key) {
        return Remove(EventClass::Of<T>(), CallbackId::Keyed(key, typeid(void)));
    }

    // ---- sending ----------------------------------------------------------------------------
    // Subscribers of the class named by the call receive the record (the type argument, not the
    // record's own class). Handlers may send, subscribe and unsubscribe; none of that changes
    // who is called in the send already running.

    /// Sends a default record of T.
    template <EventRecord T>
    void Send() {
        T record{};
        Dispatch(EventClass::Of<T>(), &record);
    }
    /// Sends `record` to T's subscribers; they may change it.
    template <EventRecord T>
    void Send(T& record) {
        static_assert(!std::is_const_v<T>, "subscribers receive the record mutable; send a non-const record");
        Dispatch(EventClass::Of<T>(), &record);
    }
    template <EventRecord T>
        requires(!std::is_reference_v<T>)
    void Send(T&& record) {
        Dispatch(EventClass::Of<T>(), &record);
    }
    /// Sends a default record of `eventClass`.
    void Send(EventClass eventClass);
    /// Sends `record` to the subscribers of `eventClass`, which must be R or a class R extends;
    /// anything else throws std::invalid_argument("Bad argument type").
    template <EventRecord R>
    void Send(EventClass eventClass, R& record) {
        static_assert(!std::is_const_v<R>, "subscribers receive the record mutable; send a non-const record");
        Dispatch(eventClass, Convert<R>(eventClass, record));
    }
    template <EventRecord R>
        requires(!std::is_reference_v<R>)
    void Send(EventClass eventClass, R&& record) {
        Dispatch(eventClass, Convert<R>(eventClass, record));
    }
    /// Sends a default record of the class registered as `alias`; false when it is not registered.
    bool Send(std::string_view alias);
    /// Sends `record` to the subscribers of the class registered as `alias`; false when it is not
    /// registered. T must be that class or extend it, else std::invalid_argument("Bad argument type").
    template <EventRecord T>
    bool Send(std::string_view alias, T& record) {
        static_assert(!std::is_const_v<T>, "subscribers receive the record mutable; send a non-const record");
        const EventClass target = FindAlias(alias);
        if (!target.IsValid())
            return false;
        Dispatch(target, Convert<T>(target, record));
        return true;
    }
    template <EventRecord T>
        requires(!std::is_reference_v<T>)
    bool Send(std::string_view alias, T&& record) {
        return Send<T>(alias, static_cast<T&>(record));
    }

    // ---- inspection -------------------------------------------------------------------------

    /// Number of subscriptions to `eventClass`; 0 also means the class has no list.
    std::size_t SubscriberCount(EventClass eventClass) const;
    template <EventRecord T>
    std::size_t SubscriberCount() const {
        return SubscriberCount(EventClass::Of<T>());
    }
    /// Whether `eventClass` currently has a subscription list.
    bool HasList(EventClass eventClass) const;

private:
    // Sends see an immutable snapshot: the subscriptions in priority-group order. It is rebuilt
    // on the first send after a change, so steady-state sends allocate nothing.
    struct Snapshot {
        struct Call {
            EventHandler::Direct direct;
            const EventHandler* handler;
            bool endsGroup;  // last call of its priority group
        };
        std::vector<Call> calls;
    };
    // A class "has a list" while `entries` is not empty.
    struct Subscribers {
        std::vector<std::unique_ptr<EventHandler>> entries;  // subscription order
        std::unique_ptr<Snapshot> snapshot;                  // null after a change
    };

    template <class T, class R, std::size_t Arity>
    struct FormOfImpl {
        static_assert(std::is_void_v<R> || std::is_same_v<R, bool>, "event callbacks return void or bool");
        static_assert(Arity <= 1, "event callbacks take no argument or the record");
        using type = std::conditional_t<Arity == 0, EventCallback<R()>, EventCallback<R(T&)>>;
    };
    template <class T, class R, std::size_t Arity>
    using FormOf = typename FormOfImpl<T, R, Arity>::type;

    template <class T, class F>
    struct FormOfCallableImpl {
        static constexpr bool takesRecord = std::is_invocable_v<F&, T&>;
        using Result = typename std::conditional_t<takesRecord, std::invoke_result<F&, T&>, std::invoke_result<F&>>::type;
        using type = FormOf<T, Result, takesRecord ? 1 : 0>;
    };
    template <class T, class F>
    using FormOfCallable = typename FormOfCallableImpl<T, F>::type;

    template <class R>
    static void* Convert(EventClass target, R& record) {
        void* converted = EventClass::Of<R>().ConvertTo(target, &record);
        if (!converted)
            throw std::invalid_argument("Bad argument type");
        return converted;
    }

    void Add(EventClass eventClass, std::unique_ptr<EventHandler> handler);
    bool Remove(EventClass eventClass, const CallbackId& callback);
    void Dispatch(EventClass eventClass, void* record);
    /// Logs the exception being handled, raised by `handler`.
    static void LogHandlerError(EventClass eventClass, const EventHandler& handler);
    /// Drops the snapshot (kept alive until the outermost send ends if one is running).
    void Invalidate(Subscribers& list);
    static std::unique_ptr<Snapshot> BuildSnapshot(const Subscribers& list);

    struct TransparentHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    std::unordered_map<std::string, EventClass, TransparentHash, std::equal_to<>> _aliases;
    std::vector<Subscribers> _events;  // by EventClass::Index()

    // Handlers and snapshots dropped while a send runs stay alive until the outermost send ends,
    // because a running send may still call them.
    int _sendDepth = 0;
    bool _hasRetired = false;
    std::vector<std::unique_ptr<EventHandler>> _retiredHandlers;
    std::vector<std::unique_ptr<Snapshot>> _retiredSnapshots;
};

template <class Signature>
class EventManager::CallbackHandler : public EventHandler {
public:
    using Callback = EventCallback<Signature>;
    CallbackHandler(Callback callback, SubscribeTypeEnum type) : EventHandler(type), callback_(std::move(callback)) {}
    const CallbackId& Handler() const override { return callback_.Id(); }
    bool Invoke(void* record) const override { return callback_.InvokeErased(record); }
    Direct DirectCall() const override { return {callback_.Erased(), &callback_}; }

private:
    Callback callback_;
};

template <class T>
class EventManager::ActionHandler final : public CallbackHandler<void(T&)> {
public:
    using CallbackHandler<void(T&)>::CallbackHandler;
};

template <>
class EventManager::ActionHandler<void> final : public CallbackHandler<void()> {
public:
    using CallbackHandler<void()>::CallbackHandler;
};

template <class T>
class EventManager::FuncHandler final : public CallbackHandler<bool(T&)> {
public:
    using CallbackHandler<bool(T&)>::CallbackHandler;
};

template <>
class EventManager::FuncHandler<void> final : public CallbackHandler<bool()> {
public:
    using CallbackHandler<bool()>::CallbackHandler;
};
