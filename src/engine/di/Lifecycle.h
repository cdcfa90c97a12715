#pragma once
// Roles a bound service can take on. The container finds them on its own (by base class),
// so a service only has to derive from the role to be called.

namespace Engine {

/// Called once after every service is built and injected, in binding order.
class IInitializable {
public:
    virtual ~IInitializable() = default;
    virtual void Initialize() = 0;
};

/// Called every frame, in binding order.
class ITickable {
public:
    virtual ~ITickable() = default;
    virtual void Tick() = 0;
};

/// Called once at shutdown, in reverse binding order.
class IDisposable {
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

}  // namespace Engine
