#pragma once
// Plays one clip at a time: flat (2D) or positional, attenuated by the distance to the active
// AudioListener and panned by its side. Whether it is playing follows unscaled game time from Play,
// so logic that waits for a sound to end behaves the same with or without an audio device.
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine {

class AudioClip;

/// How a positional sound fades with distance.
enum class AudioRolloffMode : int32_t {
    Logarithmic = 0,  ///< minDistance / distance, like real sound
    Linear = 1,       ///< straight from full at minDistance to silent at maxDistance
};

/// The volume factor and pan a source gets from its position.
struct SpatialMix {
    float gain = 1;  ///< 0..1
    float pan = 0;   ///< -1 left .. 1 right
};

class AudioSource final : public Component {
public:
    KERFUZZ_COMPONENT_TYPE(AudioSource)
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    /// A new clip applies from the next Play.
    void SetClip(std::shared_ptr<AudioClip> clip) { clip_ = std::move(clip); }
    /// 0..1.
    float volume() const { return volume_; }
    void SetVolume(float v);
    /// Playback speed factor 0.1..3, applied at Play (higher is also shorter).
    float pitch() const { return pitch_; }
    void SetPitch(float p);
    bool loop() const { return loop_; }
    void SetLoop(bool v) { loop_ = v; }
    bool mute() const { return mute_; }
    void SetMute(bool v);
    /// Starts the clip when the source is enabled.
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool v) { playOnAwake_ = v; }
    /// 0 = flat (2D), 1 = fully positional.
    float spatialBlend() const { return spatialBlend_; }
    void SetSpatialBlend(float v);
    /// Distance (metres) within which a positional sound is at full volume.
    float minDistance() const { return minDistance_; }
    void SetMinDistance(float d);
    /// Distance (metres) beyond which a positional sound fades no further (Linear: is silent).
    float maxDistance() const { return maxDistance_; }
    void SetMaxDistance(float d);
    AudioRolloffMode rolloffMode() const { return rolloffMode_; }
    void SetRolloffMode(AudioRolloffMode m) { rolloffMode_ = m; }

    /// Starts the clip from the beginning (a disabled source or a missing clip logs a warning and stays quiet).
    void Play();
    void Stop();
    bool isPlaying() const;
    /// Seconds into the clip (at normal pitch), 0 when stopped.
    float time() const;
    /// The gain and pan applied at the last refresh (after volume and mute: gain includes volume).
    SpatialMix currentMix() const { return mix_; }

    /// Attenuation and pan of a sound at `position` heard by a listener at `listener` whose right is `right`.
    static SpatialMix Spatialize(const glm::vec3& position, const glm::vec3& listener, const glm::vec3& right,
                                 float spatialBlend, float minDistance, float maxDistance, AudioRolloffMode mode);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Read(ComponentReader& reader) override;

    /// Every source that is playing (the module's refresh walks them).
    static void RefreshAll();
    static void StopAll();

private:
    SpatialMix ComputeMix() const;
    void Refresh();
    void Finish(bool halt);

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = false;
    float spatialBlend_ = 0;
    float minDistance_ = 1;
    float maxDistance_ = 500;
    AudioRolloffMode rolloffMode_ = AudioRolloffMode::Logarithmic;

    bool playing_ = false;
    double startTime_ = 0;   // unscaled seconds at Play
    double duration_ = 0;    // seconds one pass lasts at the pitch it was started with
    float startPitch_ = 1;
    int channel_ = -1;
    SpatialMix mix_;
};

}  // namespace Engine
