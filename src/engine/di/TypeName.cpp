/*
 * Turns the type names reported by the compiler into readable ones with the C++ ABI's demangler,
 * and cuts qualified names down to their last part.
 */
#include "engine/di/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Engine {

std::string Demangle(const char* mangled) {
    int status = 0;
    // __cxa_demangle hands back a malloc'ed buffer, so the deleter has to be free.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

std::string TypeName(const std::type_info& type) { return Demangle(type.name()); }

std::string ShortTypeName(std::string_view qualified) {
    // The last "::" outside template brackets starts the short name.
    int depth = 0;
    std::size_t start = 0;
    // In "A::B<C::D>" the second "::" sits at depth 1 and is passed over, which leaves "B<C::D>".
    for (std::size_t i = 0; i < qualified.size(); ++i) {
        const char c = qualified[i];
        if (c == '<') ++depth;
        else if (c == '>') --depth;
        else if (depth == 0 && c == ':' && i + 1 < qualified.size() && qualified[i + 1] == ':') {
            start = i + 2;
            ++i;
        }
    }
    return std::string(qualified.substr(start));
}

}  // namespace Engine
