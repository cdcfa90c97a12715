#pragma once
// Tuning shared by every fruit cannon: the fruit templates they fire.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/io/JsonFields.h"

struct CannonSettings {
    /// Names of the fruit templates (prefabs carrying a CannonFruit); a shot draws one uniformly.
    std::vector<std::string> FruitPrefabs;
};

inline void from_json(const nlohmann::json& j, CannonSettings& s) { Engine::JsonReadField(j, "FruitPrefabs", s.FruitPrefabs); }
