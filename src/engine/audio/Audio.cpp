/*
 * Ties the mixer, clips and sources together. Install opens the device and adds a render hook that
 * refreshes the sources; Shutdown undoes the device side, and a generation number decides which
 * hook may still act.
 */
#include "engine/audio/Audio.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Loop.h"

namespace Engine::Audio {

namespace {
std::filesystem::path& Root() {
    static std::filesystem::path root = "sounds";
    return root;
}
// Loop::Reset forgets hooks behind our back, so a hook only acts while it is the current one.
unsigned g_hookGeneration = 0;
}  // namespace

bool Install(const DeviceSettings& settings) {
    Shutdown();
    const bool open = settings.openDevice && AudioMixer::Open(settings);
    const unsigned generation = ++g_hookGeneration;
    Loop::hooks().render.push_back([generation] {
        if (generation == g_hookGeneration) Update();
    });
    return open;
}

void Shutdown() {
    ++g_hookGeneration;
    // The order matters: sources let go of their channels and chunks are freed before the device
    // they belong to closes.
    AudioSource::StopAll();
    AudioClip::ReleaseAllChunks();
    AudioMixer::Close();
}

bool IsOpen() { return AudioMixer::IsOpen(); }

void SetClipsRoot(const std::filesystem::path& root) { Root() = root; }
const std::filesystem::path& ClipsRoot() { return Root(); }

void Update() { AudioSource::RefreshAll(); }

}  // namespace Engine::Audio
