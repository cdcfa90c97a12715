#pragma once
// A sound asset: PCM samples read from a WAV file (or made in code), converted on first play to the
// mixer's format. Clips are shared by name; the samples load on first use so configurations can name
// clips before the audio folder is known.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace Engine {

class AudioClip {
public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// The shared clip `name`, read from <clips root>/<name>.wav when first used. Names are asset
    /// names, never paths: one with '/' or ".." is refused (null, error logged).
    static std::shared_ptr<AudioClip> Load(const std::string& name);
    /// A clip from a WAV file, read now; null (error logged) when it can't be read.
    static std::shared_ptr<AudioClip> FromFile(std::string name, const std::filesystem::path& path);
    /// A clip from mono samples in -1..1 at `frequency` Hz.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, const std::vector<float>& samples, int frequency);
    /// Makes Load(clip->name()) hand out `clip`.
    static void Register(std::shared_ptr<AudioClip> clip);
    /// Forgets the shared clips (tests).
    static void ClearCache();
    /// Frees every clip's converted data (the device is closing).
    static void ReleaseAllChunks();

    const std::string& name() const { return name_; }
    /// Seconds at normal pitch; 0 when the file could not be read.
    float length() const;
    int frequency() const;
    int channels() const;
    /// Sample frames.
    int samples() const;
    bool IsReadable() const;

    /// Mixer data for playing at `pitch` (resampled, so a higher pitch is also shorter); null without a device.
    Mix_Chunk* Chunk(float pitch);

private:
    AudioClip(std::string name, std::filesystem::path path);
    void EnsureLoaded() const;
    void ReleaseChunks();

    struct Converted {
        std::vector<uint8_t> bytes;
        Mix_Chunk* chunk = nullptr;
    };

    std::string name_;
    mutable std::filesystem::path path_;
    bool fromClipsRoot_ = false;
    mutable bool loaded_ = false;
    mutable uint16_t format_ = 0;
    mutable int channels_ = 0;
    mutable int frequency_ = 0;
    mutable std::vector<uint8_t> data_;
    std::map<int, Converted> converted_;  // by pitch in hundredths
    uint32_t convertedGeneration_ = 0;
};

}  // namespace Engine
