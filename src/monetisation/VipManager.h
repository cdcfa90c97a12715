#pragma once
#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

namespace Kerfuzz::Vip {

class VipManager : public Engine::IInitializable {
public:
    void Inject(Engine::Container& container);
    void Initialize() override;
};

}  // namespace Kerfuzz::Vip
