#pragma once
// The ears of the scene, usually on the active camera's object. Positional sources are attenuated by
// their distance to the listener and panned by the side they are on. The most recently enabled
// listener is the one that hears.

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine {

class AudioListener final : public Component {
public:
    KERFUZZ_COMPONENT_TYPE(AudioListener)

    /// The listener that hears, or null when none is enabled.
    static AudioListener* Active();

    void OnEnable() override;
    void OnDisable() override;
    ~AudioListener() override;
};

}  // namespace Engine
