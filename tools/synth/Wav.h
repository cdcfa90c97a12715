#pragma once
// 16-bit PCM mono WAV output.
#include <filesystem>

#include "synth/Synth.h"

namespace Synth {

/// Writes `buffer` (samples clipped to -1..1); false when the file can't be written.
bool WriteWav(const std::filesystem::path& path, const Buffer& buffer);

}  // namespace Synth
