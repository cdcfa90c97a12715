/*
 * Builds short effects by mixing a few AddTone layers into a silent buffer and handing the sum to
 * Finish, which sets the loudness and fades the ends. Each renderer takes a 0-based variant index
 * that seeds its own Rng and shifts pitch or filtering, so the same index gives the same samples
 * on each call. SoundRecipes ties the renderers to output names and variant counts for a caller to
 * loop over. Layers have to go in before Finish, or they would escape the peak level.
 */
#include "synth/Sounds.h"

#include <cmath>

namespace Synth {

namespace {

constexpr int kRate = 44100;

/// Pitch factor of a variant: the middle one is at 1, the others a few semitones round it.
float Detune(int index) { return std::pow(2.0f, static_cast<float>(index - 1) * 1.5f / 12.0f); }

Envelope Pluck(float decay, float attack = 0.002f) { return {attack, decay, 0.0f, 0.01f}; }

Buffer Finish(Buffer b, float peak = 0.8f) {
    // Scaling comes first: the fades can only lower samples, so the peak stays an upper limit. It
    // also means the gains inside a renderer set the balance between its layers, not the final
    // loudness.
    Normalize(b, peak);
    FadeEdges(b, 0.002f);
    return b;
}

Buffer Tap(int i) {
    Rng rng(100 + i);
    // The 0.04 note plus Pluck's 0.01 release ends at 0.05, inside the buffer. AddTone drops
    // whatever runs past the end, so a longer note needs a longer buffer.
    auto b = Buffer::Silence(kRate, 0.06f);
    const float p = Detune(i);
    AddTone(b, 0, 0.04f, {.wave = Wave::Sine, .freqStart = 1300 * p, .freqEnd = 800 * p, .gain = 0.7f, .env = Pluck(0.04f)}, rng);
    AddTone(b, 0, 0.008f, {.wave = Wave::Noise, .gain = 0.3f, .env = Pluck(0.008f), .highpassHz = 3000}, rng);
    return Finish(b, 0.6f);
}

Buffer BtnClose(int i) {
    Rng rng(200 + i);
    auto b = Buffer::Silence(kRate, 0.16f);
    const float p = Detune(i);
    AddTone(b, 0, 0.06f, {.wave = Wave::Square, .freqStart = 880 * p, .duty = 0.3f, .gain = 0.3f, .env = Pluck(0.06f), .lowpassHz = 4000}, rng);
    // Starts just as the first tone enters its release, and sits about a fifth lower (880 / 587 is
    // roughly 1.5).
    AddTone(b, 0.06f, 0.08f, {.wave = Wave::Square, .freqStart = 587 * p, .duty = 0.3f, .gain = 0.3f, .env = Pluck(0.08f), .lowpassHz = 4000}, rng);
    return Finish(b, 0.6f);
}

Buffer Purchase(int i) {
    Rng rng(300 + i);
    auto b = Buffer::Silence(kRate, 0.5f);
    const float p = Detune(i);
    AddTone(b, 0, 0.07f, {.wave = Wave::Square, .freqStart = 988 * p, .duty = 0.25f, .gain = 0.35f, .env = Pluck(0.07f)}, rng);
    AddTone(b, 0.07f, 0.35f, {.wave = Wave::Square, .freqStart = 1319 * p, .duty = 0.25f, .gain = 0.35f, .env = Pluck(0.35f)}, rng);
    // Doubles the second note an octave up. Its decay is over after about 0.25 seconds, so the
    // brightness goes before the square tone does.
    AddTone(b, 0.07f, 0.35f, {.wave = Wave::Sine, .freqStart = 2638 * p, .gain = 0.2f, .env = Pluck(0.25f)}, rng);
    return Finish(b);
}

Buffer Arpeggio(uint32_t seed, int i, const std::vector<int>& notes, float step, float tail, Wave wave) {
    Rng rng(seed + i);
    // The last note starts one step before the steps run out and needs its tail plus a 0.08
    // release, so the extra 0.1 covers it. For Award this gives 4 * 0.08 + 0.4 + 0.1 = 0.82
    // seconds.
    auto b = Buffer::Silence(kRate, step * static_cast<float>(notes.size()) + tail + 0.1f);
    // Whole semitones, added to the note numbers so the intervals stay intact: variants 0, 1 and 2
    // give -2, 0 and 2.
    const int shift = (i - 1) * 2;
    for (size_t n = 0; n < notes.size(); ++n) {
        const bool last = n + 1 == notes.size();
        // Earlier notes ring half a step into the next one, which joins them up; the last is held
        // for the tail and is the only one with vibrato.
        const float len = last ? tail : step * 1.5f;
        AddTone(b, step * static_cast<float>(n), len,
                {.wave = wave, .freqStart = NoteHz(notes[n] + shift), .duty = 0.4f, .gain = 0.4f,
                 .env = {0.004f, len * 0.8f, 0.2f, 0.08f}, .vibratoHz = last ? 6.0f : 0.0f,
                 .vibratoDepth = last ? 0.01f : 0.0f, .lowpassHz = 5000},
                rng);
        AddTone(b, step * static_cast<float>(n), len * 0.5f,
                {.wave = Wave::Sine, .freqStart = NoteHz(notes[n] + shift + 12), .gain = 0.15f, .env = Pluck(len * 0.5f)}, rng);
    }
    return Finish(b);
}

Buffer Award(int i) { return Arpeggio(400, i, {72, 76, 79, 84}, 0.08f, 0.4f, Wave::Triangle); }
Buffer Win(int i) { return Arpeggio(600, i, {67, 72, 76, 79, 76, 79}, 0.12f, 0.7f, Wave::Square); }

Buffer StartGame(int i) {
    Rng rng(500 + i);
    auto b = Buffer::Silence(kRate, 0.9f);
    const float p = Detune(i);
    AddTone(b, 0, 0.35f, {.wave = Wave::Saw, .freqStart = 220 * p, .freqEnd = 880 * p, .gain = 0.25f, .env = {0.01f, 0.3f, 0.5f, 0.05f}, .lowpassHz = 3000}, rng);
    // The chord enters as the sweep, two octaves up in 0.35 seconds, starts its release. Its end,
    // 0.35 + 0.45 + 0.1, exactly fills the 0.9 second buffer.
    for (int n : {60, 64, 67, 72})
        AddTone(b, 0.35f, 0.45f, {.wave = Wave::Square, .freqStart = NoteHz(n) * p, .duty = 0.35f, .gain = 0.15f, .env = {0.01f, 0.4f, 0.3f, 0.1f}, .lowpassHz = 4000}, rng);
    return Finish(b);
}

Buffer Loose(int i) {
    Rng rng(700 + i);
    auto b = Buffer::Silence(kRate, 1.6f);
    const int shift = (i - 1) * 2;
    const int notes[] = {67, 66, 65, 64};
    for (int n = 0; n < 4; ++n) {
        const float len = n == 3 ? 0.7f : 0.25f;
        // Plays an octave below the listed numbers. Only the fourth note glides, down one
        // semitone; a freqEnd of 0 keeps the others level.
        AddTone(b, 0.28f * static_cast<float>(n), len,
                {.wave = Wave::Saw, .freqStart = NoteHz(notes[n] + shift - 12), .freqEnd = n == 3 ? NoteHz(notes[n] + shift - 13) : 0.0f,
                 .gain = 0.4f, .env = {0.02f, 0.1f, 0.7f, 0.12f}, .vibratoHz = n == 3 ? 5.0f : 0.0f,
                 .vibratoDepth = n == 3 ? 0.02f : 0.0f, .lowpassHz = 1200},
                rng);
    }
    return Finish(b);
}

Buffer WinSalute(int i) {
    Rng rng(800 + i);
    auto b = Buffer::Silence(kRate, 2.2f);
    for (int k = 0; k < 4; ++k) {
        // Timing, pitches, filter and noise samples all draw from the one rng in sequence.
        // Changing a noise length or adding a draw therefore alters the bursts that follow it.
        const float at = 0.3f * static_cast<float>(k) + rng.Range(0, 0.1f);
        AddTone(b, at, 0.25f, {.wave = Wave::Sine, .freqStart = rng.Range(900, 1400), .freqEnd = rng.Range(2000, 2600), .gain = 0.12f, .env = {0.05f, 0.2f, 0.3f, 0.02f}}, rng);
        // The offset 0.27 is the whistle's 0.25 length plus its 0.02 release, so the burst begins
        // right where the whistle falls silent.
        AddTone(b, at + 0.27f, 0.6f, {.wave = Wave::Noise, .gain = 0.6f, .env = Pluck(0.6f, 0.001f), .lowpassHz = rng.Range(1500, 3500)}, rng);
        AddTone(b, at + 0.27f, 0.3f, {.wave = Wave::Sine, .freqStart = 90, .freqEnd = 40, .gain = 0.5f, .env = Pluck(0.3f)}, rng);
    }
    return Finish(b);
}

Buffer Jump(int i) {
    Rng rng(900 + i);
    auto b = Buffer::Silence(kRate, 0.2f);
    const float p = Detune(i);
    AddTone(b, 0, 0.16f, {.wave = Wave::Square, .freqStart = 280 * p, .freqEnd = 720 * p, .duty = 0.25f, .gain = 0.3f, .env = {0.005f, 0.15f, 0.0f, 0.02f}, .lowpassHz = 3500}, rng);
    AddTone(b, 0, 0.03f, {.wave = Wave::Noise, .gain = 0.15f, .env = Pluck(0.03f), .lowpassHz = 2500}, rng);
    return Finish(b, 0.7f);
}

Buffer Step(int i) {
    Rng rng(1000 + i);
    auto b = Buffer::Silence(kRate, 0.09f);
    // Variants differ mainly in brightness: the cut-off is 700, 950, 1200 and 1450 Hz for indexes
    // 0 to 3.
    AddTone(b, 0, 0.06f, {.wave = Wave::Noise, .gain = 0.6f, .env = Pluck(0.06f, 0.001f), .lowpassHz = 700.0f + 250.0f * static_cast<float>(i)}, rng);
    // Only the start of the glide is detuned; each variant lands on 70 Hz.
    AddTone(b, 0, 0.05f, {.wave = Wave::Sine, .freqStart = 110 * Detune(i), .freqEnd = 70, .gain = 0.4f, .env = Pluck(0.05f)}, rng);
    return Finish(b, 0.5f);
}

Buffer VoiceHup(int i) {
    // A cartoon "hup!": a buzzy glottal tone through two vowel resonances.
    Rng rng(1100 + i);
    auto b = Buffer::Silence(kRate, 0.32f);
    // The third variant is raised well beyond the usual spread: 1.09 * 1.25 is about 1.36, so its
    // saw starts near 327 Hz instead of 262.
    const float p = Detune(i) * (i == 2 ? 1.25f : 1.0f);
    const Envelope env{0.02f, 0.12f, 0.6f, 0.08f};
    // The two filters together keep roughly the 250 to 900 Hz band of the saw; their cut-offs stay
    // fixed while the pitch moves with the variant.
    AddTone(b, 0, 0.2f, {.wave = Wave::Saw, .freqStart = 240 * p, .freqEnd = 330 * p, .gain = 0.35f, .env = env, .vibratoHz = 8, .vibratoDepth = 0.02f, .lowpassHz = 900, .highpassHz = 250}, rng);
    AddTone(b, 0, 0.2f, {.wave = Wave::Sine, .freqStart = 700 * p, .freqEnd = 800 * p, .gain = 0.2f, .env = env}, rng);
    AddTone(b, 0, 0.03f, {.wave = Wave::Noise, .gain = 0.2f, .env = Pluck(0.03f), .highpassHz = 2000}, rng);
    return Finish(b, 0.7f);
}

Buffer BodyFall(int i) {
    Rng rng(1200 + i);
    auto b = Buffer::Silence(kRate, 0.4f);
    const float p = Detune(i);
    AddTone(b, 0, 0.3f, {.wave = Wave::Sine, .freqStart = 130 * p, .freqEnd = 45 * p, .gain = 0.7f, .env = Pluck(0.3f, 0.001f)}, rng);
    AddTone(b, 0, 0.12f, {.wave = Wave::Noise, .gain = 0.5f, .env = Pluck(0.12f, 0.001f), .lowpassHz = 900}, rng);
    return Finish(b);
}

Buffer BallHit(int i) {
    Rng rng(1300 + i);
    auto b = Buffer::Silence(kRate, 0.2f);
    const float p = Detune(i);
    AddTone(b, 0, 0.15f, {.wave = Wave::Sine, .freqStart = 200 * p, .freqEnd = 70 * p, .gain = 0.7f, .env = Pluck(0.15f, 0.001f)}, rng);
    AddTone(b, 0, 0.02f, {.wave = Wave::Noise, .gain = 0.4f, .env = Pluck(0.02f, 0.0005f), .highpassHz = 1500}, rng);
    return Finish(b);
}

Buffer GoalSound(int i) {
    Rng rng(1400 + i);
    auto b = Buffer::Silence(kRate, 1.8f);
    const int shift = (i - 1) * 2;
    // A major triad whose notes all take the same semitone shift. The noise below ignores the
    // shift and varies only through the seed.
    for (int n : {57, 61, 64})
        AddTone(b, 0, 1.0f, {.wave = Wave::Saw, .freqStart = NoteHz(n + shift), .gain = 0.2f, .env = {0.05f, 0.2f, 0.8f, 0.3f}, .vibratoHz = 5, .vibratoDepth = 0.006f, .lowpassHz = 1800}, rng);
    // The crowd: swelling noise.
    AddTone(b, 0.1f, 1.2f, {.wave = Wave::Noise, .gain = 0.35f, .env = {0.4f, 0.5f, 0.6f, 0.4f}, .lowpassHz = 2500, .highpassHz = 300}, rng);
    return Finish(b);
}

Buffer CannonShot(int i) {
    Rng rng(1500 + i);
    auto b = Buffer::Silence(kRate, 0.8f);
    const float p = Detune(i);
    // The cut-off follows the variant too, so a lower shot is also a duller one: about 734 Hz for
    // index 0.
    AddTone(b, 0, 0.6f, {.wave = Wave::Noise, .gain = 0.8f, .env = Pluck(0.6f, 0.001f), .lowpassHz = 800 * p}, rng);
    AddTone(b, 0, 0.4f, {.wave = Wave::Sine, .freqStart = 90 * p, .freqEnd = 30 * p, .gain = 0.8f, .env = Pluck(0.4f, 0.001f)}, rng);
    return Finish(b, 0.85f);
}

}  // namespace

const std::vector<SoundRecipe>& SoundRecipes() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Each count bounds the index passed to its renderer.
    static const std::vector<SoundRecipe> recipes = {
        {"tap", 3, Tap},           {"btn_close", 3, BtnClose},   {"purchase", 3, Purchase},
        {"award", 3, Award},       {"start_game", 3, StartGame}, {"win", 3, Win},
        {"loose", 3, Loose},       {"win_salute", 3, WinSalute}, {"jump", 3, Jump},
        {"step", 4, Step},         {"voice", 3, VoiceHup},       {"bodyFall", 3, BodyFall},
        {"ball_hit", 3, BallHit},  {"goal_sound", 3, GoalSound}, {"cannon_shot", 3, CannonShot},
    };
    return recipes;
}

}  // namespace Synth
