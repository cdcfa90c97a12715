/*
 * Writes a fixed 44-byte header and then the samples, through helpers that emit the low byte first
 * whatever the machine's own byte order.
 */
#include "synth/Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace Synth {

namespace {
void Put32(std::ofstream& out, uint32_t v) {
    const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
    out.write(b, 4);
}
void Put16(std::ofstream& out, uint16_t v) {
    const char b[2] = {char(v & 0xff), char((v >> 8) & 0xff)};
    out.write(b, 2);
}
}  // namespace

bool WriteWav(const std::filesystem::path& path, const Buffer& buffer) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const auto dataBytes = static_cast<uint32_t>(buffer.samples.size() * 2);
    out.write("RIFF", 4);
    // Counts what follows this field: 4 + 24 + 8 header bytes, plus the data.
    Put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, static_cast<uint32_t>(buffer.rate));
    // Bytes per second, at two bytes per mono sample.
    Put32(out, static_cast<uint32_t>(buffer.rate) * 2);
    Put16(out, 2);
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, dataBytes);
    // Clamping first keeps the rounded value within 16 bits: 1.0 becomes 32767 and -1.0 becomes
    // -32767.
    for (float s : buffer.samples)
        Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
    return static_cast<bool>(out);
}

}  // namespace Synth
