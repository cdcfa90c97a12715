#pragma once
// Readable C++ type names for log lines ("Kerfuzz::Level::LevelManager" rather than a mangled name).
#include <string>
#include <string_view>
#include <typeinfo>

namespace Engine {

/// Demangled, fully qualified name of `type`.
std::string TypeName(const std::type_info& type);
/// Demangled form of a compiler type name (std::type_info::name, std::type_index::name).
std::string Demangle(const char* mangled);
/// `qualified` without its namespaces and enclosing classes: "Kerfuzz::TimeUtils::Timer" -> "Timer".
/// Template arguments are kept whole.
std::string ShortTypeName(std::string_view qualified);

template <class T>
std::string TypeName() {
    return TypeName(typeid(T));
}

template <class T>
std::string ShortTypeName() {
    return ShortTypeName(TypeName(typeid(T)));
}

}  // namespace Engine
