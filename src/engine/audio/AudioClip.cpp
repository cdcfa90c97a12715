/*
 * Holds sound data and converts it to the mixer's format, with one converted copy per pitch. Load
 * only creates a named entry; queries about the samples and Chunk go through EnsureLoaded, which
 * reads the file on first need. Chunk keeps its conversions until the mixer generation changes or
 * they are released. A registry holds the shared clips by name and, separately, a pointer to each
 * living clip, so ReleaseAllChunks also reaches clips that were never shared.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

namespace Engine {

namespace {

// Left alive at exit on purpose: clips held by other statics may be destroyed after this file's statics.
struct ClipRegistry {
    // Strong references: a shared clip stays alive without users until ClearCache or until
    // Register replaces it.
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> byName;
    // Non-owning; the constructor inserts each clip and the destructor erases it.
    std::unordered_set<AudioClip*> live;
};
ClipRegistry& R() {
    static auto* r = new ClipRegistry();
    return *r;
}

int BytesPerSample(uint16_t format) { return SDL_AUDIO_BITSIZE(format) / 8; }

}  // namespace

AudioClip::AudioClip(std::string name, std::filesystem::path path) : name_(std::move(name)), path_(std::move(path)) {
    R().live.insert(this);
}

AudioClip::~AudioClip() {
    ReleaseChunks();
    R().live.erase(this);
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& name) {
    auto& r = R();
    if (auto it = r.byName.find(name); it != r.byName.end()) return it->second;
    if (name.empty() || name.find("..") != std::string::npos || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos) {
        Log::Error("'{0}' is not a valid audio clip name", name);
        return nullptr;
    }
    // The path is settled on first use, so the clips folder may be set after configurations name clips.
    std::shared_ptr<AudioClip> clip(new AudioClip(name, {}));
    clip->fromClipsRoot_ = true;
    r.byName[name] = clip;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromFile(std::string name, const std::filesystem::path& path) {
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), path));
    clip->EnsureLoaded();
    return clip->IsReadable() ? clip : nullptr;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, const std::vector<float>& samples, int frequency) {
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), {}));
    // Marks the data as present, so EnsureLoaded never looks for a file.
    clip->loaded_ = true;
    clip->format_ = AUDIO_S16SYS;
    clip->channels_ = 1;
    clip->frequency_ = std::max(1, frequency);
    clip->data_.resize(samples.size() * sizeof(int16_t));
    auto* out = reinterpret_cast<int16_t*>(clip->data_.data());
    // Full scale maps to 32767 on both sides: 1.0 gives 32767, -1.0 gives -32767, and 2.0 is
    // clamped to 1.0 first.
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    return clip;
}

void AudioClip::Register(std::shared_ptr<AudioClip> clip) {
    if (clip) R().byName[clip->name()] = std::move(clip);
}

// Clips held elsewhere live on, but a later Load of the same name creates a separate clip.
void AudioClip::ClearCache() { R().byName.clear(); }

void AudioClip::ReleaseAllChunks() {
    for (AudioClip* clip : R().live) clip->ReleaseChunks();
}

void AudioClip::EnsureLoaded() const {
    if (loaded_) return;
    // Set before the read, so a missing file is tried and logged once; the clip then stays
    // unreadable with length 0.
    loaded_ = true;
    if (fromClipsRoot_) path_ = Audio::ClipsRoot() / (name_ + ".wav");
    SDL_AudioSpec waveFormat{};  // the sample format, channels and rate written in the file
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path_.string().c_str(), &waveFormat, &buffer, &length)) {
        Log::Error("Cannot read audio clip {0}: {1}", path_.string(), SDL_GetError());
        return;
    }
    format_ = waveFormat.format;
    channels_ = waveFormat.channels;
    frequency_ = waveFormat.freq;
    data_.assign(buffer, buffer + length);
    SDL_FreeWAV(buffer);
}

bool AudioClip::IsReadable() const {
    EnsureLoaded();
    return frequency_ > 0 && channels_ > 0 && !data_.empty();
}

int AudioClip::frequency() const {
    EnsureLoaded();
    return frequency_;
}

int AudioClip::channels() const {
    EnsureLoaded();
    return channels_;
}

int AudioClip::samples() const {
    if (!IsReadable()) return 0;
    // A frame is one sample for each channel: 16-bit stereo takes 4 bytes, so 176400 bytes are
    // 44100 frames.
    return static_cast<int>(data_.size() / (static_cast<size_t>(channels_) * BytesPerSample(format_)));
}

float AudioClip::length() const {
    const int frames = samples();
    return frames > 0 ? static_cast<float>(frames) / static_cast<float>(frequency_) : 0.0f;
}

Mix_Chunk* AudioClip::Chunk(float pitch) {
    if (!AudioMixer::IsOpen() || !IsReadable()) return nullptr;
    // Chunks made for an earlier device may not fit the current one's rate, format or channel
    // count, so a new generation drops them all.
    if (convertedGeneration_ != AudioMixer::Generation()) {
        ReleaseChunks();
        convertedGeneration_ = AudioMixer::Generation();
    }
    // Pitch is cached in hundredths, which bounds the number of copies: 1.004 and 1.0 share key
    // 100.
    const int key = std::max(1, static_cast<int>(std::lround(pitch * 100.0f)));
    if (auto it = converted_.find(key); it != converted_.end()) return it->second.chunk;

    // Resampling from a pretended rate of frequency × pitch raises the pitch and shortens the sound,
    // the way a tape played faster does.
    const int sourceRate = std::max(1, static_cast<int>(std::lround(frequency_ * (key / 100.0))));
    // For example, a 22050 Hz clip at pitch 2 is declared as 44100 Hz, so a 44100 Hz device plays
    // it in half the time.
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, format_, static_cast<Uint8>(channels_), sourceRate, AudioMixer::Format(),
                          static_cast<Uint8>(AudioMixer::Channels()), AudioMixer::Frequency()) < 0) {
        Log::Error("Cannot convert audio clip {0}: {1}", name_, SDL_GetError());
        // Caches an entry with a null chunk, so later plays at this pitch return null without
        // trying and logging again.
        converted_[key] = {};
        return nullptr;
    }
    Converted c;
    cvt.len = static_cast<int>(data_.size());
    // SDL converts in place and may need len_mult times the input size on the way; the buffer is
    // cut to len_cvt afterwards.
    c.bytes.resize(static_cast<size_t>(cvt.len) * static_cast<size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(c.bytes.data(), data_.data(), data_.size());
    if (cvt.needed) {
        cvt.buf = c.bytes.data();
        if (SDL_ConvertAudio(&cvt) != 0) {
            Log::Error("Cannot convert audio clip {0}: {1}", name_, SDL_GetError());
            converted_[key] = {};
            return nullptr;
        }
        c.bytes.resize(static_cast<size_t>(cvt.len_cvt));
    } else {
        c.bytes.resize(data_.size());
    }
    // The chunk points into c.bytes without copying. Moving the vector into the map keeps its heap
    // buffer, whereas copying or resizing it later would leave the chunk with a stale pointer.
    c.chunk = Mix_QuickLoad_RAW(c.bytes.data(), static_cast<Uint32>(c.bytes.size()));
    Mix_Chunk* chunk = c.chunk;
    converted_[key] = std::move(c);
    return chunk;
}

void AudioClip::ReleaseChunks() {
    // Mix_FreeChunk halts any channel still playing the chunk before its bytes go.
    for (auto& [key, c] : converted_)
        if (c.chunk) Mix_FreeChunk(c.chunk);
    converted_.clear();
}

}  // namespace Engine
