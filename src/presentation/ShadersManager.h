#pragma once
// Feeds every shader the game clock as the global "_GTime", once per frame while enabled; the baked
// character animations play from it.
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

class ShadersManager : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(ShadersManager)

    void OnEnable() override;
    void OnDisable() override;
    /// Writes the current game time to "_GTime".
    void UpdateGlobalTime();
};
