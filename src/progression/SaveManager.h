#pragma once
#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

namespace Kerfuzz::Save {

class SaveManager : public Engine::IInitializable {
public:
    void Inject(Engine::Container& container);
    void Initialize() override;
};

}  // namespace Kerfuzz::Save
