/*
 * Plays clips through the mixer but keeps time by its own clock, so a sound also ends on time when
 * no channel was obtained. Play puts the source on a shared list and starts a channel; RefreshAll
 * walks that list, updates gain and pan, and drops sources whose time ran out. Stopping, ending,
 * disabling and destruction all go through Finish, which takes the source off the list again.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Engine {

KERFUZZ_COMPONENT(AudioSource);

namespace {
// Non-owning: Play adds a source and Finish removes it, at the latest from the destructor.
std::vector<AudioSource*>& Playing() {
    static std::vector<AudioSource*> list;
    return list;
}
}  // namespace

AudioSource::~AudioSource() { Finish(true); }

void AudioSource::SetVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (playing_) Refresh();
}

// Takes effect at the next Play; a running sound keeps startPitch_ and the duration computed from
// it.
void AudioSource::SetPitch(float p) { pitch_ = std::clamp(p, 0.1f, 3.0f); }

void AudioSource::SetMute(bool v) {
    mute_ = v;
    if (playing_) Refresh();
}

void AudioSource::SetSpatialBlend(float v) { spatialBlend_ = std::clamp(v, 0.0f, 1.0f); }
void AudioSource::SetMinDistance(float d) { minDistance_ = std::max(0.01f, d); }
void AudioSource::SetMaxDistance(float d) { maxDistance_ = std::max(0.01f, d); }

SpatialMix AudioSource::Spatialize(const glm::vec3& position, const glm::vec3& listener, const glm::vec3& right,
                                   float spatialBlend, float minDistance, float maxDistance, AudioRolloffMode mode) {
    const glm::vec3 offset = position - listener;
    const float distance = glm::length(offset);
    const float far = std::max(maxDistance, minDistance);
    float gain = 1;
    // With minimum 1 and maximum 11, a distance of 6 gives 0.5 in linear mode and 1/6 in the
    // other. Beyond 11 the linear gain is 0, while the other stays at 1/11 and never falls silent.
    if (distance > minDistance) {
        if (mode == AudioRolloffMode::Linear)
            gain = far > minDistance ? std::clamp(1.0f - (distance - minDistance) / (far - minDistance), 0.0f, 1.0f) : 0.0f;
        else
            gain = minDistance / std::min(distance, far);
    }
    // At almost no distance there is no direction to divide out, so the sound is centred. `right`
    // should have unit length.
    const float pan = distance > 1e-4f ? std::clamp(glm::dot(offset / distance, right), -1.0f, 1.0f) : 0.0f;
    const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    // Blends between the plain and the positional sound: gain 0.2 at blend 0.5 gives 0.6.
    return {1.0f + (gain - 1.0f) * blend, pan * blend};
}

SpatialMix AudioSource::ComputeMix() const {
    SpatialMix mix;
    if (spatialBlend_ > 0) {
        // Without a listener the sound is heard from the world origin.
        glm::vec3 at(0), right(1, 0, 0);
        if (AudioListener* l = AudioListener::Active()) {
            at = l->transform().position();
            right = l->transform().right();
        }
        mix = Spatialize(transform().position(), at, right, spatialBlend_, minDistance_, maxDistance_, rolloffMode_);
    }
    mix.gain *= mute_ ? 0.0f : volume_;
    return mix;
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source ({0})", gameObject().Path());
        return;
    }
    // Playing again restarts the sound; without this the source would be listed twice and lose
    // track of its first channel.
    Finish(true);
    if (!clip_ || clip_->length() <= 0) {
        if (!clip_) Log::Warning("Audio source {0} has no clip to play", gameObject().Path());
        return;
    }
    // Fixed for this run, so that duration, position and the converted chunk agree: a 2 s clip at
    // pitch 2 lasts 1 s.
    startPitch_ = pitch_;
    duration_ = clip_->length() / startPitch_;
    startTime_ = Time::unscaledTimeAsDouble();
    playing_ = true;
    Playing().push_back(this);
    mix_ = ComputeMix();
    // The result may be -1, with no device or no free channel; the source still counts as playing
    // until its time is up.
    channel_ = AudioMixer::Start(this, clip_->Chunk(startPitch_), loop_, mix_.gain, mix_.pan);
}

void AudioSource::Stop() { Finish(true); }

bool AudioSource::isPlaying() const {
    return playing_ && (loop_ || Time::unscaledTimeAsDouble() - startTime_ < duration_);
}

float AudioSource::time() const {
    if (!isPlaying()) return 0;
    // Position in the clip, not time elapsed: 3 s at pitch 2 is 6 s, which a looping 4 s clip
    // wraps to 2 s.
    double t = (Time::unscaledTimeAsDouble() - startTime_) * startPitch_;
    if (loop_ && clip_ && clip_->length() > 0) t = std::fmod(t, static_cast<double>(clip_->length()));
    return static_cast<float>(t);
}

void AudioSource::Refresh() {
    if (!isPlaying()) {
        // The clock may run slightly ahead of the device, so the channel is released and its tail
        // can sound out.
        Finish(false);
        return;
    }
    mix_ = ComputeMix();
    AudioMixer::Apply(channel_, this, mix_.gain, mix_.pan);
}

void AudioSource::Finish(bool halt) {
    // Lets OnDisable, OnDestroy and the destructor follow each other; only the first call has an
    // effect.
    if (!playing_) return;
    playing_ = false;
    if (halt)
        AudioMixer::Halt(channel_, this);
    else
        AudioMixer::Release(channel_, this);
    channel_ = -1;
    std::erase(Playing(), this);
}

void AudioSource::OnEnable() {
    if (playOnAwake_) Play();
}

void AudioSource::OnDisable() { Finish(true); }
void AudioSource::OnDestroy() { Finish(true); }

void AudioSource::RefreshAll() {
    auto& list = Playing();
    // Goes backwards because Refresh can erase the current entry; the index check covers a list
    // that shrank further.
    for (size_t i = list.size(); i-- > 0;)
        if (i < list.size()) list[i]->Refresh();
}

// Terminates because listed sources have playing_ set, so each Finish removes one.
void AudioSource::StopAll() {
    while (!Playing().empty()) Playing().back()->Finish(true);
}

void AudioSource::Read(ComponentReader& reader) {
    std::string clipName;
    // Only names the clip; its file is read when the samples are first needed.
    if (reader.Field("clip", clipName) && !clipName.empty()) clip_ = AudioClip::Load(clipName);
    float f = 0;
    if (reader.Field("volume", f)) SetVolume(f);
    if (reader.Field("pitch", f)) SetPitch(f);
    if (reader.Field("spatialBlend", f)) SetSpatialBlend(f);
    if (reader.Field("minDistance", f)) SetMinDistance(f);
    if (reader.Field("maxDistance", f)) SetMaxDistance(f);
    reader.Field("loop", loop_);
    reader.Field("mute", mute_);
    reader.Field("playOnAwake", playOnAwake_);
    int rolloff = 0;
    if (reader.Field("rolloffMode", rolloff)) {
        // Any other number is reported and leaves the mode as it was.
        if (rolloff == 0 || rolloff == 1)
            rolloffMode_ = static_cast<AudioRolloffMode>(rolloff);
        else
            reader.FieldError("rolloffMode", "expected 0 (Logarithmic) or 1 (Linear)");
    }
}

}  // namespace Engine
