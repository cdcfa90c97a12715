#pragma once
// The audio module: opens the mixer device, hooks the per-frame refresh of playing sources into the
// frame loop and says where clips are found. Without a device (no driver, or none asked for) sources
// still keep time, so game logic that asks "is it playing?" behaves the same everywhere.
#include <filesystem>
#include <string>

namespace Engine::Audio {

struct DeviceSettings {
    /// SDL audio driver: "" lets SDL choose (or SDL_AUDIODRIVER); "dummy" for headless runs;
    /// "disk" writes the mixed output to the file named by SDL_DISKAUDIOFILE.
    std::string driver;
    /// False opens no device at all (headless runs: nothing listens, and closing one costs a wait
    /// on SDL's audio thread at exit).
    bool openDevice = true;
    int frequency = 44100;
    /// Mixer channels to start with; more are added while every one is taken.
    int channels = 32;
    /// Samples per device buffer (latency against CPU wake-ups).
    int bufferSamples = 1024;
};

/// Opens the device and hooks the refresh onto the loop's render hooks. Returns whether a device
/// opened; a failure is logged and sources then keep time silently. Installing again reopens.
bool Install(const DeviceSettings& settings = {});
/// Stops every source, frees the converted clip data and closes the device.
void Shutdown();
bool IsOpen();

/// Folder that AudioClip::Load(name) reads <name>.wav from.
void SetClipsRoot(const std::filesystem::path& root);
const std::filesystem::path& ClipsRoot();

/// Ends sources whose clip ran out and applies volume, attenuation and pan (the loop calls it each frame).
void Update();

}  // namespace Engine::Audio
