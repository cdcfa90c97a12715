#pragma once
// Tuning of the fruit cannons (filled in with the cannons).
#include <nlohmann/json.hpp>

struct CannonSettings {};

inline void from_json(const nlohmann::json&, CannonSettings&) {}
