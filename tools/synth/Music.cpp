/*
 * Turns short text scores into audio. A sheet gives the tempo, one chord per bar, and rows of
 * tokens for melody, bass and drums; RenderTrack walks the chords bar by bar and mixes the parts
 * into one buffer through AddTone. PlayRow handles pitched rows and PlayDrums the hit patterns,
 * both by dividing the bar evenly among the steps of the row. One random generator is passed
 * through all these calls, so their order can affect the sound.
 */
#include "synth/Music.h"

#include <sstream>

namespace Synth {

// Gives the MIDI note number: A4 is 12 * 5 + 9 = 69, and Bb2 is 12 * 3 + 10 = 46. The octave is a
// single digit. The marks "-" and "." are too short to be notes and give -1, which PlayRow relies
// on.
int ParseNote(const std::string& name) {
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return -1;
    int semis = base[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') ++semis, ++i;
    else if (name[i] == 'b') --semis, ++i;
    if (i >= name.size() || name[i] < '0' || name[i] > '9') return -1;
    return 12 * (name[i] - '0' + 1) + semis;
}

// Built on the first call and shared afterwards. The flag beside a chord's root means minor, and
// the number of chords sets the length of the track.
const std::vector<TrackSheet>& TrackSheets() {
    static const std::vector<TrackSheet> sheets = {
        {"menu", 100,
         {{"C3", false}, {"A2", true}, {"F2", false}, {"G2", false}, {"C3", false}, {"A2", true}, {"F2", false}, {"G2", false}},
         "E5 G5 C6 . B5 C6 D6 . | C6 . A5 . E5 . A5 . | F5 A5 C6 . A5 C6 F6 . | D6 . B5 . G5 . - - |"
         "E5 G5 C6 . D6 E6 D6 C6 | A5 . C6 . E6 . C6 . | F6 . E6 D6 C6 . A5 . | B5 . D6 . G5 . . -",
         Wave::Triangle, "R . . F R . F .", Wave::Triangle, true,
         "x.......x.......", "....x.......x...", "x.x.x.x.x.x.x.x."},
        {"gameplay", 140,
         {{"A2", true}, {"F2", false}, {"C3", false}, {"G2", false}, {"A2", true}, {"F2", false}, {"C3", false}, {"G2", false}},
         "A5 . C6 A5 E6 . D6 C6 | C6 . A5 . F5 . A5 C6 | E6 . G6 E6 C6 . D6 E6 | D6 . B5 . G5 . B5 D6 |"
         "A5 C6 E6 A6 G6 E6 C6 E6 | F6 . E6 . C6 . A5 . | G5 C6 E6 G6 E6 C6 G5 C6 | B5 . D6 . G6 . . -",
         Wave::Square, "R R O R R R O R", Wave::Saw, false,
         "x...x...x...x...", "....x.......x..x", "xxxxxxxxxxxxxxxx"},
        {"before_fight", 96,
         {{"D3", true}, {"D3", true}, {"Bb2", false}, {"A2", false}, {"D3", true}, {"D3", true}, {"G2", true}, {"A2", false}},
         "D5 - D5 - F5 - D5 - | E5 - F5 - A5 . - - | D5 - D5 - F5 - Bb5 - | A5 . . - C#6 . E6 . |"
         "D6 - A5 - F5 - D5 - | F5 - A5 - D6 . - - | G5 - Bb5 - D6 - G6 - | E6 . C#6 . A5 . E5 .",
         Wave::Square, "R - R - R - R R", Wave::Square, true,
         "x..x..x...x.x...", "........x.......", "x...x...x...x..."},
    };
    return sheets;
}

namespace {

std::vector<std::vector<std::string>> Bars(const std::string& text) {
    std::vector<std::vector<std::string>> bars(1);
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        // Only a bar sign standing alone between spaces starts a new bar, and text without one
        // makes a single bar.
        if (token == "|") bars.emplace_back();
        else bars.back().push_back(token);
    }
    return bars;
}

/// Plays a row of tokens spread evenly over one bar; `pitchOf` turns a token into a note (-1 = not a note).
template <class PitchOf>
void PlayRow(Buffer& b, const std::vector<std::string>& row, float barStart, float barLength, Voice voice, Rng& rng,
             PitchOf pitchOf) {
    const float step = barLength / static_cast<float>(row.size());
    for (size_t i = 0; i < row.size(); ++i) {
        const int midi = pitchOf(row[i]);
        if (midi < 0) continue;
        // Each "." after a note holds it for one more step, within the same bar only. At 100 beats
        // per minute a bar lasts 2.4 s and one of eight steps 0.3 s, so a note with one "." gets 2
        // * 0.3 * 0.9 = 0.54 s; the factor leaves a short gap before the next note.
        size_t held = 1;
        while (i + held < row.size() && row[i + held] == ".") ++held;
        voice.freqStart = NoteHz(midi);
        AddTone(b, barStart + step * static_cast<float>(i), step * static_cast<float>(held) * 0.9f, voice, rng, true);
    }
}

void PlayDrums(Buffer& b, const std::string& pattern, float barStart, float barLength, const Voice& voice, Rng& rng) {
    const float step = barLength / static_cast<float>(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] == 'x') AddTone(b, barStart + step * static_cast<float>(i), step, voice, rng, true);
}

}  // namespace

Buffer RenderTrack(const TrackSheet& s, int rate) {
    const float beat = 60.0f / s.bpm;
    const float bar = 4 * beat;
    Buffer b = Buffer::Silence(rate, bar * static_cast<float>(s.chords.size()));
    // The seed comes from the sheet alone and not from a clock, so rendering a track again starts
    // from the same random state.
    Rng rng(static_cast<uint32_t>(s.name.size()) * 7919u);

    const Voice lead{.wave = s.lead, .duty = 0.35f, .gain = 0.22f, .env = {0.01f, 0.15f, 0.6f, 0.08f},
                     .vibratoHz = 5.5f, .vibratoDepth = 0.004f, .lowpassHz = 3500};
    const Voice bass{.wave = s.bassWave, .duty = 0.5f, .gain = 0.3f, .env = {0.005f, 0.12f, 0.7f, 0.05f}, .lowpassHz = 900};
    const Voice pad{.wave = Wave::Triangle, .gain = 0.06f, .env = {0.3f, 0.5f, 0.8f, 0.4f}, .lowpassHz = 1500};
    const Voice kick{.wave = Wave::Sine, .freqStart = 150, .freqEnd = 45, .gain = 0.8f, .env = {0.001f, 0.18f, 0, 0.02f}};
    const Voice snare{.wave = Wave::Noise, .gain = 0.35f, .env = {0.001f, 0.14f, 0, 0.02f}, .lowpassHz = 7000, .highpassHz = 1200};
    const Voice hat{.wave = Wave::Noise, .gain = 0.12f, .env = {0.001f, 0.03f, 0, 0.01f}, .highpassHz = 7000};

    const auto melody = Bars(s.melody);
    std::vector<std::string> bassRow;
    {
        std::istringstream in(s.bass);
        for (std::string t; in >> t;) bassRow.push_back(t);
    }
    for (size_t i = 0; i < s.chords.size(); ++i) {
        const float start = bar * static_cast<float>(i);
        const int root = ParseNote(s.chords[i].first);
        // Three semitones above the root make the chord minor, four make it major.
        const int third = root + (s.chords[i].second ? 3 : 4);
        // A melody with fewer bars than there are chords leaves the remaining bars without a lead.
        if (i < melody.size()) PlayRow(b, melody[i], start, bar, lead, rng, [](const std::string& t) { return ParseNote(t); });
        // R is the root, F the fifth and O the octave above: over C3 they are 48, 55 and 60. Other
        // tokens start no note, though "." still holds the one before it.
        PlayRow(b, bassRow, start, bar, bass, rng, [root](const std::string& t) {
            return t == "R" ? root : t == "F" ? root + 7 : t == "O" ? root + 12 : -1;
        });
        // The pad plays the chord an octave above its root, clear of the bass: C3 major gives 60,
        // 64 and 67.
        if (s.pad)
            for (int n : {root + 12, third + 12, root + 19}) {
                Voice v = pad;
                v.freqStart = NoteHz(n);
                AddTone(b, start, bar * 0.95f, v, rng, true);
            }
        PlayDrums(b, s.kick, start, bar, kick, rng);
        PlayDrums(b, s.snare, start, bar, snare, rng);
        PlayDrums(b, s.hat, start, bar, hat, rng);
    }
    // Comes last because overlapping voices add up, so the final level is settled only once every
    // part is mixed in.
    Normalize(b, 0.7f);
    return b;
}

}  // namespace Synth
