#pragma once
// Offline ad settings (filled in with the ads).
#include <nlohmann/json.hpp>

namespace Kerfuzz::Ad {

struct AdConfig {};

inline void from_json(const nlohmann::json&, AdConfig&) {}

}  // namespace Kerfuzz::Ad
