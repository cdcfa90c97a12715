#pragma once
#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

namespace IAP {

class InAppManager : public Engine::IInitializable {
public:
    void Inject(Engine::Container& container);
    void Initialize() override;
};

}  // namespace IAP
