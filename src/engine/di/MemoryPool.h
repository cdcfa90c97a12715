#pragma once
// A pool of reusable objects bound in the container. Items come from a creator (usually a copy of a
// template object placed in the scene, which then owns it), are injected once when made, and go back
// and forth between spawned and idle. Derived pools react to the moves, e.g. switching the object on
// and handing it the spawn arguments:
//   class Pool : public Engine::MemoryPool<BattlePassElementUI, const BattlePassElement&, int> {
//       void OnSpawned(BattlePassElementUI& cell, const BattlePassElement& e, int level) override { ... }
//   };
//   container.BindPool<BattlePassElementUI::Pool>(30, [this] { return MakeCell(); });
#include <algorithm>
#include <cstddef>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/di/TypeName.h"

namespace Engine {

template <class T, class... Args>
class MemoryPool {
public:
    using Item = T;
    /// Makes one new item; the pool does not own it.
    using Creator = std::function<T*()>;

    virtual ~MemoryPool() = default;

    /// An idle item (the last one returned), or a new one when none is idle; nullptr when the creator fails.
    T* Spawn(Args... args) {
        T* item = nullptr;
        if (!inactive_.empty()) {
            item = inactive_.back();
            inactive_.pop_back();
        } else {
            item = Make();
            if (!item) return nullptr;
        }
        active_.insert(item);
        OnSpawned(*item, std::forward<Args>(args)...);
        return item;
    }

    /// Returns a spawned item to the pool. Items that are not spawned from this pool are refused.
    void Despawn(T* item) {
        if (!item) {
            Log::Error("Cannot despawn a null {0}", TypeName<T>());
            return;
        }
        if (active_.erase(item) == 0) {
            if (std::find(inactive_.begin(), inactive_.end(), item) != inactive_.end())
                Log::Error("{0} is already back in its pool", TypeName<T>());
            else
                Log::Error("{0} does not belong to this pool", TypeName<T>());
            return;
        }
        OnDespawned(*item);
        inactive_.push_back(item);
    }

    /// Drops an item that is gone (destroyed with its scene) from the pool, spawned or idle.
    void Forget(T* item) {
        active_.erase(item);
        std::erase(inactive_, item);
    }

    std::size_t InitialSize() const { return initialSize_; }
    /// Items made so far (spawned plus idle).
    std::size_t NumTotal() const { return active_.size() + inactive_.size(); }
    std::size_t NumActive() const { return active_.size(); }
    std::size_t NumInactive() const { return inactive_.size(); }

protected:
    /// A new item, already injected; it starts idle.
    virtual void OnCreated(T&) {}
    virtual void OnSpawned(T&, Args...) {}
    virtual void OnDespawned(T&) {}

private:
    friend class Container;

    void Setup(Container& container, std::size_t initialSize, Creator creator) {
        container_ = &container;
        initialSize_ = initialSize;
        creator_ = std::move(creator);
    }

    // Tops the pool up to its initial size; the container runs it once services are injected.
    void Prewarm() {
        while (NumTotal() < initialSize_) {
            T* item = Make();
            if (!item) return;
            inactive_.push_back(item);
        }
    }

    T* Make() {
        T* item = creator_ ? creator_() : nullptr;
        if (!item) {
            Log::Error("The pool of {0} could not make a new item", TypeName<T>());
            return nullptr;
        }
        if (container_) container_->InjectInto(*item);
        OnCreated(*item);
        return item;
    }

    Container* container_ = nullptr;
    std::size_t initialSize_ = 0;
    Creator creator_;
    std::vector<T*> inactive_;  // a stack: the most recently returned is reused first
    std::unordered_set<T*> active_;
};

}  // namespace Engine
