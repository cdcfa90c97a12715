#pragma once
// The SDL_mixer device and its channels, shared by every audio source. Each channel has at most one
// owning source; a channel whose owner let go is free even if its tail is still sounding.
#include <cstdint>

struct Mix_Chunk;

namespace Engine {

namespace Audio {
struct DeviceSettings;
}

class AudioMixer {
public:
    static bool Open(const Audio::DeviceSettings& settings);
    static void Close();
    static bool IsOpen();
    /// Bumped by every Open and Close, so converted clip data can tell it is stale.
    static uint32_t Generation();
    /// The opened device format (valid while open).
    static int Frequency();
    static uint16_t Format();
    static int Channels();

    /// Starts `chunk` on a free channel owned by `owner` with `volume` 0..1 and `pan` -1 (left) .. 1 (right).
    /// Returns the channel, or -1 when closed or every channel is taken.
    static int Start(const void* owner, Mix_Chunk* chunk, bool loop, float volume, float pan);
    /// Changes volume and pan of a channel still owned by `owner`.
    static void Apply(int channel, const void* owner, float volume, float pan);
    /// Halts the channel (if `owner` still holds it) and frees it.
    static void Halt(int channel, const void* owner);
    /// Frees the channel without cutting what is left of its sound.
    static void Release(int channel, const void* owner);
    static bool Owns(int channel, const void* owner);
};

}  // namespace Engine
