/*
 * Keeps one process-wide table from type name to factory, filled by Register and read by Create
 * and Has.
 */
#include "engine/core/ComponentRegistry.h"

#include <map>

#include "engine/core/Log.h"

namespace Engine {
namespace {
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Table() {
    // Built on first use, since registrations run during static initialization, whose order across
    // source files is unspecified.
    static std::map<std::string, ComponentRegistry::Factory, std::less<>> table;
    return table;
}
}  // namespace

bool ComponentRegistry::Register(std::string name, Factory factory) {
    auto [it, inserted] = Table().emplace(std::move(name), std::move(factory));
    // The first factory stays; name may be moved from, hence it->first.
    if (!inserted) Log::Error("Component type '{0}' is registered twice", it->first);
    return inserted;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    auto it = Table().find(name);
    if (it == Table().end()) return nullptr;
    return it->second();
}

bool ComponentRegistry::Has(std::string_view name) { return Table().find(name) != Table().end(); }

}  // namespace Engine
