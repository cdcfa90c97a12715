#pragma once
// Offline rate-us settings; the online sheet may overwrite them at run time.
#include <nlohmann/json.hpp>

#include "engine/io/JsonFields.h"

namespace Kerfuzz::RateUs {

struct RateUsConfig {
    int CountLevel = 2;         ///< won levels that make the prompt due
    float Cooldown = 259200.0f;  ///< seconds between prompts
};

inline void from_json(const nlohmann::json& j, RateUsConfig& c) {
    Engine::JsonReadField(j, "CountLevel", c.CountLevel);
    Engine::JsonReadField(j, "Cooldown", c.Cooldown);
}

}  // namespace Kerfuzz::RateUs
