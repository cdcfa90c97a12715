#pragma once
// How shop items are paid, what a shop pack holds, and what a battle-pass rung gives. Stored and
// configured as integers.
#include <cstdint>

namespace Kerfuzz::Economy {

/// How a shop item is paid.
enum class TypePayment : int32_t { SoftMoney = 0, HardMoney = 1, Real = 2 };

/// One kind of content of a shop pack.
enum class TypePackProduct : int32_t { None = 0, SoftMoney = 1, HardMoney = 2, Skin = 3, Ad = 4 };

/// The prize of one battle-pass level.
enum class TypePrizeButtlePass : int32_t { None = 0, SoftMoney = 1, HardMoney = 2, Skin = 3, RespawnTokens = 4 };

}  // namespace Kerfuzz::Economy
