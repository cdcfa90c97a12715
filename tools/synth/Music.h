#pragma once
// The looping music tracks: a lead melody over a chord progression, with bass, pad and drums.
#include <string>
#include <vector>

#include "synth/Synth.h"

namespace Synth {

struct TrackSheet {
    std::string name;
    float bpm;
    /// One chord per bar: root note name ("C3") and whether it is minor.
    std::vector<std::pair<std::string, bool>> chords;
    /// Eighth notes per bar separated by '|': note names ("E5", "C#6", "Bb5"), "." holds, "-" rests.
    std::string melody;
    Wave lead;
    /// Eighths per bar: R root, F fifth, O octave, "." hold, "-" rest.
    std::string bass;
    Wave bassWave;
    bool pad;
    /// Sixteenths per bar, 'x' = hit.
    std::string kick, snare, hat;
};

const std::vector<TrackSheet>& TrackSheets();
/// Renders one pass of the track; its end joins its start without a gap.
Buffer RenderTrack(const TrackSheet& sheet, int rate);
/// MIDI number of a note name such as "C#6" or "Bb2"; -1 when it isn't one.
int ParseNote(const std::string& name);

}  // namespace Synth
