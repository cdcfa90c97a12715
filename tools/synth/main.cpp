// kz_synth OUT_DIR: writes every sound effect variant (<name>_NN.wav) and the music loops
// (music_<name>.wav) the game plays. Deterministic: the same files on every build.
#include <cstdio>
#include <filesystem>
#include <string>

#include "synth/Music.h"
#include "synth/Sounds.h"
#include "synth/Wav.h"

// Creates the output folder, then renders and writes one buffer at a time, effects first and music
// after. The shared write lambda adds the extension, reports failures and counts successes. The
// first failure ends the run with 1, leaving earlier files in place; wrong usage returns 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kz_synth OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    // Passing an error code makes a failure come back here instead of being thrown.
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "kz_synth: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    int written = 0;
    auto write = [&](const std::string& name, const Synth::Buffer& b) {
        const auto path = out / (name + ".wav");
        if (!Synth::WriteWav(path, b)) {
            std::fprintf(stderr, "kz_synth: cannot write %s\n", path.c_str());
            return false;
        }
        ++written;
        return true;
    };
    for (const auto& recipe : Synth::SoundRecipes())
        for (int i = 0; i < recipe.variants; ++i) {
            // File numbers start at 1 and are padded to two digits: index 0 gives "_01", index 9
            // gives "_10".
            const std::string suffix = (i + 1 < 10 ? "_0" : "_") + std::to_string(i + 1);
            if (!write(recipe.name + suffix, recipe.render(i))) return 1;
        }
    for (const auto& sheet : Synth::TrackSheets())
        if (!write("music_" + sheet.name, Synth::RenderTrack(sheet, 22050))) return 1;
    std::printf("kz_synth: %d files in %s\n", written, out.c_str());
    return 0;
}
