#include "monetisation/ConfigLoader.h"

#include "engine/core/Log.h"

void ConfigLoader::Inject(Engine::Container&) {}

void ConfigLoader::Initialize() { Engine::Log::Info("ConfigLoader initialized"); }
