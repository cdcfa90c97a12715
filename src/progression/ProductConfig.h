#pragma once
// The shop's product catalogue (filled in with the shop).
#include <nlohmann/json.hpp>

namespace Kerfuzz::Shop {

struct ProductConfig {};

inline void from_json(const nlohmann::json&, ProductConfig&) {}

}  // namespace Kerfuzz::Shop
