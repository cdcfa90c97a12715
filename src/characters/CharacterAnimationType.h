#pragma once
// An animation's identity ("Walk", "JumpStart", ...). Systems ask for animations by type and each
// character maps types to its own clips. One instance per name for the whole run.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace GameWorld::Characters {

class CharacterAnimationType {
public:
    /// The type of that name, created on first use; the same pointer every time.
    static CharacterAnimationType* Get(std::string_view name);

    const std::string& name() const { return name_; }

    explicit CharacterAnimationType(std::string name) : name_(std::move(name)) {}
    CharacterAnimationType(const CharacterAnimationType&) = delete;
    CharacterAnimationType& operator=(const CharacterAnimationType&) = delete;

private:
    std::string name_;
};

/// Scene and config data name a type by its name; empty or null reads as no type.
void from_json(const nlohmann::json& j, CharacterAnimationType*& type);

}  // namespace GameWorld::Characters
