/*
 * Generates and mixes notes one sample at a time. AddTone runs the chain from glide and vibrato
 * through Oscillator and the two filters to Envelope::At, and adds the result to what the buffer
 * already holds. Normalize and FadeEdges then work on the finished mix. The only state carried
 * between notes is the caller's Rng, which noise advances.
 */
#include "synth/Synth.h"

#include <algorithm>
#include <cmath>

namespace Synth {

Buffer Buffer::Silence(int rate, float seconds) {
    Buffer b;
    b.rate = rate;
    // Negative lengths give an empty buffer, and fractions of a sample are cut off.
    b.samples.assign(static_cast<size_t>(std::max(0.0f, seconds) * static_cast<float>(rate)), 0.0f);
    return b;
}

float Rng::Next() {
    // The state must not be zero: these shifts would keep it there and each call would return -1.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
}

float Envelope::At(float t, float length) const {
    if (t < 0) return 0;
    auto held = [&](float u) {
        if (u < attack) return attack > 0 ? u / attack : 1.0f;
        u -= attack;
        if (u < decay) return 1.0f + (sustain - 1.0f) * (u / decay);
        return sustain;
    };
    if (t <= length) return held(t);
    // Release starts from the level actually reached, so a note cut short does not jump. With
    // attack 0.02 and length 0.01 it falls from 0.5, not from 1.
    const float fromLevel = held(length);
    const float r = t - length;
    return r < release ? fromLevel * (1.0f - r / release) : 0.0f;
}

namespace {
float Oscillator(Wave wave, float phase, float duty, Rng& rng) {
    switch (wave) {
        case Wave::Sine: return std::sin(2 * kPi * phase);
        case Wave::Square: return phase < duty ? 1.0f : -1.0f;
        case Wave::Saw: return 2.0f * phase - 1.0f;
        case Wave::Triangle: return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
        case Wave::Noise: return rng.Next();
    }
    return 0;
}

/// One-pole smoothing coefficient for a cut-off frequency.
float Coefficient(float hz, int rate) { return 1.0f - std::exp(-2.0f * kPi * hz / static_cast<float>(rate)); }
}  // namespace

void AddTone(Buffer& buffer, float start, float length, const Voice& v, Rng& rng, bool wrap) {
    const int rate = buffer.rate;
    const size_t size = buffer.samples.size();
    if (size == 0 || length <= 0) return;
    const auto first = static_cast<long>(start * static_cast<float>(rate));
    const auto count = static_cast<long>((length + v.env.Tail()) * static_cast<float>(rate));
    // A coefficient of 1 makes the low-pass copy its input, which is how "off" works here.
    const float lp = v.lowpassHz > 0 ? Coefficient(v.lowpassHz, rate) : 1.0f;
    const float hp = v.highpassHz > 0 ? Coefficient(v.highpassHz, rate) : 0.0f;
    const float ratio = v.freqEnd > 0 ? v.freqEnd / v.freqStart : 1.0f;
    float phase = 0, low = 0, highBase = 0;
    for (long i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        // Equal times give equal pitch steps: 220 to 880 Hz passes 440 halfway. The cap holds the
        // end pitch through the release.
        float freq = v.freqStart * std::pow(ratio, std::min(1.0f, t / length));
        if (v.vibratoDepth > 0) freq *= 1.0f + v.vibratoDepth * std::sin(2 * kPi * v.vibratoHz * t);
        // Adding up phase, rather than computing it from t, keeps the wave continuous while the
        // frequency changes.
        phase += freq / static_cast<float>(rate);
        phase -= std::floor(phase);
        float x = Oscillator(v.wave, phase, v.duty, rng);
        low += lp * (x - low);
        x = low;
        if (hp > 0) {
            // Tracks the slow part of the signal; subtracting it leaves the highs.
            highBase += hp * (x - highBase);
            x -= highBase;
        }
        long at = first + i;
        if (at >= static_cast<long>(size)) {
            if (!wrap) break;
            at %= static_cast<long>(size);
        }
        // Samples before the buffer's start are skipped, even with wrap.
        if (at >= 0) buffer.samples[static_cast<size_t>(at)] += x * v.gain * v.env.At(t, length);
    }
}

void Normalize(Buffer& buffer, float peak) {
    float loudest = 0;
    for (float s : buffer.samples) loudest = std::max(loudest, std::abs(s));
    // Silence has no peak to scale by, and dividing by it would spoil the samples.
    if (loudest <= 0) return;
    const float k = peak / loudest;
    for (float& s : buffer.samples) s *= k;
}

void FadeEdges(Buffer& buffer, float seconds) {
    // Limiting each fade to half the buffer keeps the two from overlapping in very short sounds.
    const size_t n = std::min(buffer.samples.size() / 2, static_cast<size_t>(seconds * static_cast<float>(buffer.rate)));
    for (size_t i = 0; i < n; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(n);
        buffer.samples[i] *= k;
        buffer.samples[buffer.samples.size() - 1 - i] *= k;
    }
}

float NoteHz(int midi) { return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f); }

}  // namespace Synth
