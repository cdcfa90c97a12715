#pragma once
// Trusted time (minimal: the device clock in UTC; the web sources and the uptime fallback come with the time service).
#include "engine/core/DateTime.h"
#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

namespace Kerfuzz::TimeUtils {

class TimeManager : public Engine::IInitializable {
public:
    void Inject(Engine::Container& container);
    void Initialize() override;
    Engine::DateTime GetDateTime() const { return Engine::DateTime::UtcNow(); }
};

}  // namespace Kerfuzz::TimeUtils
