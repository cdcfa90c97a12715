#pragma once
// The game's sound effects, each in a few numbered variants ("step_01", "step_02", ...).
#include <functional>
#include <string>
#include <vector>

#include "synth/Synth.h"

namespace Synth {

struct SoundRecipe {
    std::string name;
    int variants;
    /// Renders variant `index` (0-based); variants differ a little in pitch, length and noise.
    std::function<Buffer(int index)> render;
};

const std::vector<SoundRecipe>& SoundRecipes();

}  // namespace Synth
