#pragma once
// Loads an extra scene beside the one it sits in (scenery shared by several levels) and makes it active.
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/routines/Routine.h"

namespace Kerfuzz::Level {

class AdditiveLocationLoader : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(AdditiveLocationLoader)

    std::string levelToLoad;

    void Read(Engine::ComponentReader& r) override;
    void Start() override;

private:
    Engine::Routine LoadLocation();
};

}  // namespace Kerfuzz::Level
