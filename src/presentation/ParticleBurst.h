#pragma once
// A burst of small coloured pieces flying out of this object and shrinking away, driven by tweens (a
// stand-in for a particle system: the celebration's confetti). The pieces belong to this object's
// scene and go with it.
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Kerfuzz::UI {

class ParticleBurst final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(ParticleBurst)

    /// Pieces per burst.
    int count = 40;
    /// Metres the pieces fly out (a random share of it each).
    float radius = 3.0f;
    /// Seconds a piece lives.
    float duration = 1.2f;
    /// Edge of a piece, metres.
    float size = 0.12f;
    /// Colours picked at random.
    std::vector<glm::vec4> colors{{1.0f, 0.3f, 0.4f, 1.0f}, {1.0f, 0.85f, 0.2f, 1.0f}, {0.3f, 0.8f, 1.0f, 1.0f},
                                  {0.5f, 1.0f, 0.4f, 1.0f}};
    /// Burst when the object switches on.
    bool playOnEnable = false;

    void OnEnable() override;
    void Read(Engine::ComponentReader& r) override;

    /// Throws one burst.
    void Play();
    /// Pieces currently flying.
    int Alive() const;

private:
    std::vector<uint64_t> _pieces;
};

}  // namespace Kerfuzz::UI
