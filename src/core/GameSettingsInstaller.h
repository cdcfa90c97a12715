#pragma once
// Binds the editor-set configuration objects, each read from assets/configs/<Name>.json.
#include "engine/di/Installer.h"

namespace Kerfuzz {

class GameSettingsInstaller : public Engine::Installer {
public:
    void InstallBindings(Engine::Container& container) override;
};

}  // namespace Kerfuzz
