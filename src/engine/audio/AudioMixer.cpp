/*
 * Opens the SDL audio device and hands out its mixer channels. A table with one entry per channel
 * records the owner and the last levels sent: Start claims an entry, Apply changes its levels, and
 * Halt or Release clears the owner. Those last three check Owns first, so a source with an
 * outdated channel number can't disturb the sound that has since taken that channel.
 */
#include "engine/audio/AudioMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"

namespace Engine {

namespace {

constexpr int kMaxChannels = 256;

// The -1 defaults never equal a computed level, so a fresh entry makes the first SendLevels send
// both volume and panning.
struct ChannelState {
    // Null marks the channel as free; the pointer is only compared, never followed.
    const void* owner = nullptr;
    int volume = -1;  // last values sent, to skip redundant mixer calls
    int left = -1;
    int right = -1;
};

struct MixerState {
    bool open = false;
    // Whether a reference on SDL's audio subsystem is held that Close has to give back.
    bool sdlAudioInitialised = false;
    uint32_t generation = 0;
    int frequency = 0;
    uint16_t format = 0;
    // Output channels of the device (2 for stereo), not mixer channels; those are counted by
    // `table`.
    int channels = 0;
    std::vector<ChannelState> table;
};

MixerState& S() {
    static MixerState s;
    return s;
}

bool Valid(int channel) { return channel >= 0 && channel < static_cast<int>(S().table.size()); }

void SendLevels(int channel, float volume, float pan) {
    ChannelState& c = S().table[channel];
    const int v = static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    if (v != c.volume) {
        Mix_Volume(channel, v);
        c.volume = v;
    }
    // Equal level at the centre; the far side fades out as the sound moves over.
    const float p = std::clamp(pan, -1.0f, 1.0f);
    // Pan 0 gives 255/255, pan 0.5 gives 128/255 and pan 1 gives 0/255, which silences the left
    // side.
    const int left = static_cast<int>(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
    const int right = static_cast<int>(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
    if (left != c.left || right != c.right) {
        Mix_SetPanning(channel, static_cast<Uint8>(left), static_cast<Uint8>(right));
        c.left = left;
        c.right = right;
    }
}

}  // namespace

bool AudioMixer::Open(const Audio::DeviceSettings& settings) {
    auto& s = S();
    if (s.open) Close();
    if (!settings.driver.empty())
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, settings.driver.c_str(), SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Error("Audio: no audio driver ({0}); sounds will be silent", SDL_GetError());
        return false;
    }
    s.sdlAudioInitialised = true;
    if (Mix_OpenAudioDevice(settings.frequency, AUDIO_S16SYS, 2, settings.bufferSamples, nullptr, 0) != 0) {
        Log::Error("Audio: cannot open the audio device ({0}); sounds will be silent", Mix_GetError());
        // Gives back the reference taken above, so a failed Open leaves no subsystem for Close to
        // quit.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.sdlAudioInitialised = false;
        return false;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    // Clips are converted to the values read back here, not to the requested settings.
    Mix_QuerySpec(&freq, &format, &channels);
    s.frequency = freq;
    s.format = format;
    s.channels = channels;
    const int count = std::clamp(settings.channels, 1, kMaxChannels);
    Mix_AllocateChannels(count);
    s.table.assign(count, {});
    s.open = true;
    ++s.generation;
    Log::Info("Audio: {0} Hz, {1} channels, driver {2}", freq, channels,
              SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?");
    return true;
}

void AudioMixer::Close() {
    auto& s = S();
    if (s.open) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
    }
    if (s.sdlAudioInitialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.sdlAudioInitialised = false;
    s.open = false;
    s.table.clear();
    // Users compare for a changed value only, so it doesn't matter that reopening raises it twice,
    // here and in Open.
    ++s.generation;
}

bool AudioMixer::IsOpen() { return S().open; }
uint32_t AudioMixer::Generation() { return S().generation; }
int AudioMixer::Frequency() { return S().frequency; }
uint16_t AudioMixer::Format() { return S().format; }
int AudioMixer::Channels() { return S().channels; }

int AudioMixer::Start(const void* owner, Mix_Chunk* chunk, bool loop, float volume, float pan) {
    auto& s = S();
    if (!s.open || !chunk) return -1;
    auto it = std::find_if(s.table.begin(), s.table.end(), [](const ChannelState& c) { return !c.owner; });
    if (it == s.table.end()) {
        const int size = static_cast<int>(s.table.size());
        if (size >= kMaxChannels) {
            Log::Warning("Audio: all {0} channels are playing; a sound is dropped", size);
            return -1;
        }
        // Doubling takes 32 to 64, 128 and then 256. The resize may move the table, so `it` is set
        // anew, to the first added entry at the old size.
        const int grown = std::min(kMaxChannels, size * 2);
        Mix_AllocateChannels(grown);
        s.table.resize(grown);
        it = s.table.begin() + size;
    }
    const int channel = static_cast<int>(it - s.table.begin());
    Mix_HaltChannel(channel);  // a released tail may still be sounding; halting also drops its pan effect
    *it = ChannelState{owner};
    SendLevels(channel, volume, pan);  // before the first buffer mixes
    // A loop count of -1 repeats until halted; 0 plays the chunk once.
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        Log::Error("Audio: cannot play on channel {0}: {1}", channel, Mix_GetError());
        // The caller gets no channel number and so could never free the entry itself.
        it->owner = nullptr;
        return -1;
    }
    return channel;
}

void AudioMixer::Apply(int channel, const void* owner, float volume, float pan) {
    if (Owns(channel, owner)) SendLevels(channel, volume, pan);
}

void AudioMixer::Halt(int channel, const void* owner) {
    if (!Owns(channel, owner)) return;
    Mix_HaltChannel(channel);
    S().table[channel].owner = nullptr;
}

void AudioMixer::Release(int channel, const void* owner) {
    if (Owns(channel, owner)) S().table[channel].owner = nullptr;
}

bool AudioMixer::Owns(int channel, const void* owner) {
    // The range check must come before the table access. A null owner is refused because it would
    // match every free channel. After Close this is false for all channels, so a late Halt or
    // Release does nothing.
    return S().open && Valid(channel) && owner && S().table[channel].owner == owner;
}

}  // namespace Engine
