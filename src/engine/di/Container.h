#pragma once
// The service container. Services are bound in a fixed order, built together, injected in a second
// pass (each pulls the references it needs, so services may refer to each other in cycles), then
// initialised in binding order. Ticks follow binding order; disposal runs in reverse.
//
//   class LevelManager : public Engine::IInitializable {
//   public:
//       void Inject(Engine::Container& c) { _gameManager = &c.Resolve<GameManager>(); }
//       void Initialize() override;
//   };
//   container.BindSingle<LevelManager>();
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/di/Installer.h"
#include "engine/di/Lifecycle.h"
#include "engine/di/TypeName.h"

namespace Engine {

class Container;

/// A type whose instances pull their references from the container.
template <class T>
concept Injectable = requires(T& t, Container& c) { t.Inject(c); };

class Container {
public:
    /// Initial size of a memory pool bound without one.
    static constexpr std::size_t DefaultPoolInitialSize = 0;

    Container() = default;
    /// Disposes (if not yet done), then destroys the bound objects in reverse binding order.
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    /// The project-wide container, for code that is not injected (scene loading, instantiation).
    static Container* Current();
    static void SetCurrent(Container* container);

    void Install(Installer& installer) { installer.InstallBindings(*this); }

    /// Binds T as one instance, default-constructed at Build, reachable as T and as each of
    /// `Interfaces`. Lifecycle roles (IInitializable, ITickable, IDisposable) are picked up from
    /// T's bases without being listed.
    template <class T, class... Interfaces>
    void BindSingle() {
        static_assert(std::is_default_constructible_v<T>, "a single binding is built with T's default constructor");
        AddBinding<T, Interfaces...>([] { return std::static_pointer_cast<void>(std::make_shared<T>()); }, nullptr);
    }

    /// Binds an object made elsewhere (configuration loaded from assets); same reach and roles
    /// as BindSingle. It can be resolved at once, before Build.
    template <class T, class... Interfaces>
    void BindInstance(std::shared_ptr<T> instance) {
        if (!instance) {
            Log::Error("Cannot bind an empty instance of {0}", TypeName<T>());
            return;
        }
        AddBinding<T, Interfaces...>(nullptr, std::static_pointer_cast<void>(std::move(instance)));
    }

    /// Binds a factory (a class derived from Engine::Factory) whose products are injected.
    template <class TFactory>
    void BindFactory() {
        auto factory = std::make_shared<TFactory>();
        factory->AttachTo(*this);
        AddBinding<TFactory>(nullptr, std::static_pointer_cast<void>(std::move(factory)));
    }

    /// Binds a memory pool (Engine::MemoryPool or a class derived from one). `initialSize` items
    /// are made by `creator` and injected at Build, before any service is initialised.
    template <class TPool>
    void BindPool(std::size_t initialSize, typename TPool::Creator creator) {
        auto pool = std::make_shared<TPool>();
        pool->Setup(*this, initialSize, std::move(creator));
        TPool* raw = pool.get();
        if (AddBinding<TPool>(nullptr, std::static_pointer_cast<void>(std::move(pool))))
            bindings_.back().prewarm = [raw] { raw->Prewarm(); };
    }
    template <class TPool>
    void BindPool(typename TPool::Creator creator) {
        BindPool<TPool>(DefaultPoolInitialSize, std::move(creator));
    }

    /// Constructs every single in binding order, injects every bound object, fills the pools,
    /// then initialises in binding order. Runs once.
    void Build();
    /// Ticks every ITickable in binding order (after Build, until Dispose).
    void Tick();
    /// Disposes every IDisposable in reverse binding order; later calls do nothing.
    void Dispose();

    bool IsBuilt() const { return built_; }
    bool IsDisposed() const { return disposed_; }

    template <class T>
    bool IsBound() const {
        return slots_.contains(std::type_index(typeid(T)));
    }

    /// The object bound as T, or nullptr when T is not bound (or its single is not built yet).
    template <class T>
    T* TryResolve() const {
        auto it = slots_.find(std::type_index(typeid(T)));
        return it == slots_.end() ? nullptr : static_cast<T*>(it->second);
    }

    /// The object bound as T. A missing binding is a programming error: logs and aborts.
    template <class T>
    T& Resolve() const {
        auto it = slots_.find(std::type_index(typeid(T)));
        if (it == slots_.end()) Fatal(TypeName<T>() + " is not bound");
        if (!it->second) Fatal(TypeName<T>() + " is bound but not built yet; resolve it in Inject, after Build");
        return *static_cast<T*>(it->second);
    }

    /// Injects an object made after Build (scene components, pooled items, factory products).
    template <class T>
    void InjectInto(T& object) {
        if constexpr (Injectable<T>) object.Inject(*this);
    }

private:
    struct Binding {
        std::string name;                              // short class name, for log lines
        std::function<std::shared_ptr<void>()> make;   // singles only
        std::shared_ptr<void> object;
        std::function<void(Container&, Binding&)> attach;  // publishes `object` under its keys and roles
        std::function<void(Container&)> inject;
        std::function<void()> prewarm;
        IInitializable* initializable = nullptr;
        ITickable* tickable = nullptr;
        IDisposable* disposable = nullptr;
    };

    template <class I>
    static constexpr bool IsLifecycleRole =
        std::is_same_v<I, IInitializable> || std::is_same_v<I, ITickable> || std::is_same_v<I, IDisposable>;

    template <class T, class... Interfaces>
    bool AddBinding(std::function<std::shared_ptr<void>()> make, std::shared_ptr<void> object) {
        static_assert((std::is_base_of_v<Interfaces, T> && ...), "T must derive from every listed interface");
        std::vector<std::type_index> keys{std::type_index(typeid(T))};
        // Lifecycle roles are found from the bases; they are not lookup keys.
        (..., [&] {
            if constexpr (!IsLifecycleRole<Interfaces>) keys.emplace_back(typeid(Interfaces));
        }());
        if (!CanBind(keys)) return false;

        Binding binding;
        binding.name = ShortTypeName<T>();
        binding.make = std::move(make);
        binding.object = std::move(object);
        binding.attach = [](Container& c, Binding& b) {
            T* t = static_cast<T*>(b.object.get());
            c.slots_[std::type_index(typeid(T))] = t;
            (..., [&] {
                if constexpr (!IsLifecycleRole<Interfaces>)
                    c.slots_[std::type_index(typeid(Interfaces))] = static_cast<Interfaces*>(t);
            }());
            if constexpr (std::is_base_of_v<IInitializable, T>) b.initializable = t;
            if constexpr (std::is_base_of_v<ITickable, T>) b.tickable = t;
            if constexpr (std::is_base_of_v<IDisposable, T>) b.disposable = t;
            if constexpr (Injectable<T>) b.inject = [t](Container& container) { t->Inject(container); };
        };
        for (const auto& key : keys) slots_.emplace(key, nullptr);
        bindings_.push_back(std::move(binding));
        if (bindings_.back().object) bindings_.back().attach(*this, bindings_.back());
        return true;
    }

    bool CanBind(const std::vector<std::type_index>& keys) const;
    [[noreturn]] static void Fatal(const std::string& message);

    std::vector<Binding> bindings_;
    std::unordered_map<std::type_index, void*> slots_;  // key -> object as that type; null until built
    std::vector<ITickable*> tickables_;
    bool built_ = false;
    bool disposed_ = false;
};

}  // namespace Engine
