/*
 * Gives whatever stands on the belt a constant velocity and scrolls the belt's texture through a
 * property block each frame.
 */
#include "levels/MovePlatform.h"

#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"

KERFUZZ_COMPONENT(MovePlatform);

namespace {
int MainTexST() {
    static const int id = Engine::Shader::PropertyToID("_MainTex_ST");
    return id;
}
}  // namespace

// A moveVelocity of (0, 0, 120) carries at 2 units per second, the same at every point.
glm::vec3 MovePlatform::GetPointVelocity(const glm::vec3&) const { return moveVelocity / 60.0f; }

void MovePlatform::Update() {
    offset -= glm::length(moveVelocity) * textureOffsetMoveCoef * Engine::Time::deltaTime();
    if (!meshRenderer) return;
    // The block is read back first so that other properties set on the renderer are kept.
    meshRenderer->GetPropertyBlock(block_);
    block_.SetVector(MainTexST(), {1.0f, 1.0f, 0.0f, offset});
    meshRenderer->SetPropertyBlock(block_);
}

void MovePlatform::Read(Engine::ComponentReader& reader) {
    reader.Field("moveVelocity", moveVelocity);
    reader.Ref("meshRenderer", meshRenderer);
    reader.Field("textureOffsetMoveCoef", textureOffsetMoveCoef);
}
