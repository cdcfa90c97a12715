#pragma once
// A tiny additive synthesiser: oscillators with pitch glides, ADSR envelopes, vibrato and one-pole
// filters, written into mono float buffers. Enough for cartoon sound effects and chiptune-like loops.
#include <cstdint>
#include <vector>

namespace Synth {

constexpr float kPi = 3.14159265358979f;

struct Buffer {
    int rate = 44100;
    std::vector<float> samples;

    static Buffer Silence(int rate, float seconds);
    float seconds() const { return static_cast<float>(samples.size()) / static_cast<float>(rate); }
};

enum class Wave { Sine, Square, Saw, Triangle, Noise };

/// Deterministic noise so every build writes the same files.
class Rng {
public:
    explicit Rng(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    /// -1 .. 1.
    float Next();
    /// lo .. hi.
    float Range(float lo, float hi) { return lo + (hi - lo) * (Next() * 0.5f + 0.5f); }

private:
    uint32_t state_;
};

/// Attack, decay to sustain, hold while the note lasts, then release (seconds; sustain 0..1).
struct Envelope {
    float attack = 0.005f;
    float decay = 0.1f;
    float sustain = 0.0f;
    float release = 0.05f;
    /// Level at `t` seconds into a note held for `length` seconds.
    float At(float t, float length) const;
    float Tail() const { return release; }
};

struct Voice {
    Wave wave = Wave::Sine;
    float freqStart = 440;
    float freqEnd = 0;  ///< 0: no glide; else glides exponentially over the note's length
    float duty = 0.5f;  ///< square waves
    float gain = 0.5f;
    Envelope env;
    float vibratoHz = 0;
    float vibratoDepth = 0;  ///< fraction of the frequency
    float lowpassHz = 0;     ///< 0: off
    float highpassHz = 0;    ///< 0: off
};

/// Adds one note starting at `start` seconds lasting `length` (plus the release). With `wrap` the
/// part past the end continues at the start, so loops join without a gap.
void AddTone(Buffer& buffer, float start, float length, const Voice& voice, Rng& rng, bool wrap = false);
/// Scales so the loudest sample is `peak`.
void Normalize(Buffer& buffer, float peak);
/// Short fades at both ends against clicks.
void FadeEdges(Buffer& buffer, float seconds);
/// Equal-tempered frequency of a MIDI note (69 = A4 = 440 Hz).
float NoteHz(int midi);

}  // namespace Synth
