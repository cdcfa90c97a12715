/*
 * Keeps the enabled listeners in the order they were enabled. Active returns the last one, so
 * disabling it hands the hearing back to the one enabled before it.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <vector>

namespace Engine {

KERFUZZ_COMPONENT(AudioListener);

namespace {
std::vector<AudioListener*>& Enabled() {
    static std::vector<AudioListener*> list;
    return list;
}
void Forget(AudioListener* l) { std::erase(Enabled(), l); }
}  // namespace

AudioListener* AudioListener::Active() { return Enabled().empty() ? nullptr : Enabled().back(); }

void AudioListener::OnEnable() {
    // Keeps a listener from being listed twice.
    Forget(this);
    Enabled().push_back(this);
}

void AudioListener::OnDisable() { Forget(this); }

AudioListener::~AudioListener() { Forget(this); }

}  // namespace Engine
