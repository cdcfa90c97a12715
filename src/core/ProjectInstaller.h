#pragma once
// Binds every game service as one instance, in the order their start-up depends on.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/di/Installer.h"

namespace Kerfuzz {

class ProjectInstaller : public Engine::Installer {
public:
    /// Template objects (prefab names) of the project.
    struct Settings {
        std::string SelectMapUnitPrefab;
        std::string BattlePassElementUI;
        std::string BPRewardPopupPrefab;
    };

    void InstallBindings(Engine::Container& container) override;
};

void from_json(const nlohmann::json& j, ProjectInstaller::Settings& s);

}  // namespace Kerfuzz
