#pragma once
// What a session pays: one bundle of rewards per won level.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

namespace Kerfuzz::Level {

enum class TypeReward : int32_t { SoftMoney = 0, HardMoney = 1, BPExp = 2 };

struct Reward {
    TypeReward Type = TypeReward::SoftMoney;
    int Count = 0;
};

struct SeveralRewards {
    std::vector<Reward> Rewards;
};

void from_json(const nlohmann::json& j, Reward& r);
void from_json(const nlohmann::json& j, SeveralRewards& r);

}  // namespace Kerfuzz::Level
