#include "ui/LocalizationWrapper.h"

#include "engine/core/Log.h"

namespace Kerfuzz::Localization {

void LocalizationWrapper::Inject(Engine::Container&) {}

void LocalizationWrapper::Initialize() { Engine::Log::Info("LocalizationWrapper initialized"); }

}  // namespace Kerfuzz::Localization
