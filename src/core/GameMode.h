#pragma once
#include <cstdint>

namespace Kerfuzz::Game {
/// How a session was started: a series of levels from the play button, or one chosen level.
enum class GameMode : int32_t { Series = 0, SoloMap = 1 };
}  // namespace Kerfuzz::Game
