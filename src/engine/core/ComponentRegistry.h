#pragma once
// Maps scene-data type names to component factories. Register once per type, at file scope:
//
//   KERFUZZ_COMPONENT(MovePlatform)   // in MovePlatform.cpp; the class declares KERFUZZ_COMPONENT_TYPE(MovePlatform)
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace Engine {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    static bool Register(std::string name, Factory factory);
    template <class T>
    static bool Register(std::string name) {
        return Register(std::move(name), [] { return std::make_unique<T>(); });
    }
    /// Null when no type of that name is registered.
    static std::unique_ptr<Component> Create(std::string_view name);
    static bool Has(std::string_view name);
};

}  // namespace Engine

/// Inside a component class: its scene-data type name.
#define KERFUZZ_COMPONENT_TYPE(Name) \
    std::string_view TypeName() const override { return #Name; }

/// At file scope in the component's .cpp (the game is linked whole, so the registration always runs).
#define KERFUZZ_COMPONENT_NAMED(Type, Name) \
    [[maybe_unused]] static const bool kerfuzz_registered_##Name = ::Engine::ComponentRegistry::Register<Type>(#Name)
#define KERFUZZ_COMPONENT(Type) KERFUZZ_COMPONENT_NAMED(Type, Type)
