/*
 * Throws small boxes out of this object by creating child objects and leaving their whole flight
 * to tweens, so nothing here runs per frame. Play gives each piece a random direction, reach and
 * lifetime, and schedules its destruction for the moment its tweens end. The ids kept in _pieces,
 * rather than pointers, let Alive count survivors after the world has destroyed some.
 */
#include "presentation/ParticleBurst.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/JsonMath.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/tween/Tween.h"

namespace Kerfuzz::UI {

KERFUZZ_COMPONENT(ParticleBurst);

void ParticleBurst::OnEnable() {
    if (playOnEnable) Play();
}

void ParticleBurst::Read(Engine::ComponentReader& r) {
    r.Field("count", count);
    r.Field("radius", radius);
    r.Field("duration", duration);
    r.Field("size", size);
    r.Field("colors", colors);
    r.Field("playOnEnable", playOnEnable);
}

int ParticleBurst::Alive() const {
    int n = 0;
    for (uint64_t id : _pieces) n += Engine::World::Get().IsAlive(id) ? 1 : 0;
    return n;
}

void ParticleBurst::Play() {
    // Ids of finished pieces are dropped here so repeated bursts don't grow the list without end;
    // pieces still flying stay and count together with the new ones.
    std::erase_if(_pieces, [](uint64_t id) { return !Engine::World::Get().IsAlive(id); });
    auto mesh = Engine::Meshes::Get("Box");
    for (int i = 0; i < count; ++i) {
        Engine::GameObject& piece = Engine::World::Get().CreateObject("Confetti", gameObject().scene(), true,
                                                                      &transform());
        piece.transform().SetLocalPosition(glm::vec3(0.0f));
        piece.transform().SetLocalScale(glm::vec3(size));
        auto& renderer = piece.AddComponent<Engine::MeshRenderer>();
        if (mesh) renderer.SetMesh(mesh);
        if (!colors.empty()) {
            Engine::MaterialPropertyBlock block;
            block.SetColor("_Color", colors[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(colors.size())))]);
            renderer.SetPropertyBlock(block);
        }
        // Upwards and outwards, the way a confetti cannon throws.
        const float yaw = Engine::Random::Range(0.0f, 6.2831853f);
        const float up = Engine::Random::Range(0.2f, 1.0f);
        // The horizontal part has length 1 and up is at least 0.2, so the vector is never zero
        // when it is normalised.
        const glm::vec3 dir = glm::normalize(glm::vec3(std::cos(yaw), up, std::sin(yaw)));
        // With the default radius of 3 a piece travels between 1.2 and 3 metres.
        const glm::vec3 to = dir * (radius * Engine::Random::Range(0.4f, 1.0f));
        const float life = duration * Engine::Random::Range(0.7f, 1.0f);
        Engine::Tween::LocalMove(piece.transform(), to, life).SetEase(Engine::Ease::OutCubic);
        Engine::Tween::LocalRotate(piece.transform(), glm::vec3(Engine::Random::Range(90.0f, 360.0f), 180.0f, 0.0f), life);
        Engine::Tween::Scale(piece.transform(), 0.0f, life).SetEase(Engine::Ease::InQuad);
        Engine::World::Get().Destroy(piece, life);
        _pieces.push_back(piece.id());
    }
}

}  // namespace Kerfuzz::UI
