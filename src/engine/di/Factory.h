#pragma once
// A factory bound in the container: Create makes a new T and injects it, so the product gets
// its services without the caller passing them. Games declare it nested in the product:
//   class Timer { public: class Factory : public Engine::Factory<Timer> {}; ... };
//   container.BindFactory<Timer::Factory>();
//   auto timer = c.Resolve<Timer::Factory>().Create();
#include <memory>
#include <utility>

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/di/TypeName.h"

namespace Engine {

template <class T, class... Args>
class Factory {
public:
    using Product = T;
    virtual ~Factory() = default;

    /// A new T built from `args`, injected by the container the factory is bound in.
    std::unique_ptr<T> Create(Args... args) {
        auto product = std::make_unique<T>(std::forward<Args>(args)...);
        if (container_) container_->InjectInto(*product);
        else if constexpr (Injectable<T>)
            Log::Error("{0} factory is not bound in a container; the new object is not injected", TypeName<T>());
        return product;
    }

private:
    friend class Container;
    void AttachTo(Container& container) { container_ = &container; }

    Container* container_ = nullptr;
};

}  // namespace Engine
