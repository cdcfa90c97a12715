/*
 * Enabling registers a per-frame callback under this object's pointer, and disabling removes it by
 * the same key.
 */
#include "presentation/ShadersManager.h"

#include "engine/core/Time.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/render/Shader.h"

KERFUZZ_COMPONENT(ShadersManager);

void ShadersManager::OnEnable() {
    Engine::UpdateDispatcher::Add(Engine::UpdatePhase::Update, this, [this] { UpdateGlobalTime(); });
}

void ShadersManager::OnDisable() { Engine::UpdateDispatcher::Remove(Engine::UpdatePhase::Update, this); }

void ShadersManager::UpdateGlobalTime() {
    // Looked up on the first call and kept for later frames.
    static const int id = Engine::Shader::PropertyToID("_GTime");
    Engine::Shader::SetGlobalFloat(id, Engine::Time::time());
}
