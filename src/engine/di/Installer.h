#pragma once
// A group of bindings made together (the game's project, settings and events installers).

namespace Engine {

class Container;

class Installer {
public:
    virtual ~Installer() = default;
    /// Adds this installer's bindings to `container`; called by Container::Install.
    virtual void InstallBindings(Container& container) = 0;
};

}  // namespace Engine
