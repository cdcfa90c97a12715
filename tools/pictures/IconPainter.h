#pragma once
// Icons drawn in code: coins, gems, the resurrection token, the advertisement mark, battle-pass
// points, and the place backgrounds of the result window. Anti-aliased shapes on a transparent
// RGBA canvas.
#include <string>

#include "engine/render/Image.h"

namespace KerfuzzTools {

/// The icon for a picture name ("icons/soft_money_pile", "back_place_gold"); false when the name
/// is not one of the drawn kinds.
bool PaintIcon(const std::string& name, int size, Engine::Image& out);

}  // namespace KerfuzzTools
