/*
 * Reads the money icons from JSON and finds one by id with a linear scan that falls back to the
 * list's first icon.
 */
#include "progression/SpriteSetting.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/JsonFields.h"

namespace Kerfuzz {

const std::string& SpriteSetting::Find(const std::vector<SpriteItem>& items, const std::string& id) {
    // Callers get a reference, so the empty name has to outlive the call; it is returned only when
    // the list has no items.
    static const std::string none;
    for (const auto& item : items)
        if (item.Id == id) return item.Icon;
    Engine::Log::Error("Sprite for id {0} isn't find!!!", id);
    return items.empty() ? none : items.front().Icon;
}

void from_json(const nlohmann::json& j, SpriteItem& item) {
    Engine::JsonReadField(j, "Id", item.Id);
    Engine::JsonReadField(j, "Icon", item.Icon);
}

void from_json(const nlohmann::json& j, SpriteSetting& setting) {
    Engine::JsonReadField(j, "SoftMonies", setting.SoftMonies);
    Engine::JsonReadField(j, "HardMonies", setting.HardMonies);
    Engine::JsonReadField(j, "ResurrectionCoinSprite", setting.ResurrectionCoinSprite);
    Engine::JsonReadField(j, "AdSprite", setting.AdSprite);
}

}  // namespace Kerfuzz
