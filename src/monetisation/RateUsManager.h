#pragma once
#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

namespace Kerfuzz::RateUs {

class RateUsManager : public Engine::IInitializable {
public:
    void Inject(Engine::Container& container);
    void Initialize() override;
};

}  // namespace Kerfuzz::RateUs
