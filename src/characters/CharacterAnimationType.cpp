/*
 * Interns animation types by name, so that two types can be compared as pointers, and reads them
 * from JSON through the same table.
 */
#include "characters/CharacterAnimationType.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>

namespace GameWorld::Characters {

CharacterAnimationType* CharacterAnimationType::Get(std::string_view name) {
    // The map owns the types, so a pointer handed out stays valid however many names are added
    // later.
    static std::map<std::string, std::unique_ptr<CharacterAnimationType>, std::less<>> types;
    auto it = types.find(name);
    if (it == types.end())
        it = types.emplace(std::string(name), std::make_unique<CharacterAnimationType>(std::string(name))).first;
    return it->second.get();
}

void from_json(const nlohmann::json& j, CharacterAnimationType*& type) {
    if (j.is_null()) {
        type = nullptr;
        return;
    }
    const auto name = j.get<std::string>();
    type = name.empty() ? nullptr : CharacterAnimationType::Get(name);
}

}  // namespace GameWorld::Characters
