#pragma once
#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

class SoundsManager : public Engine::IInitializable {
public:
    void Inject(Engine::Container& container);
    void Initialize() override;
};
