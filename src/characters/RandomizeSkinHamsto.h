#pragma once
// Gives the eye and body renderers a random material each from their lists.
#include <memory>
#include <vector>

#include "characters/BaseRandomizeSkin.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine {
class MeshRenderer;
class Material;
}  // namespace Engine

namespace Kerfuzz::Character {

class RandomizeSkinHamsto : public BaseRandomizeSkin {
public:
    KERFUZZ_COMPONENT_TYPE(RandomizeSkinHamsto)

    Engine::MeshRenderer* Eye = nullptr;
    Engine::MeshRenderer* Body = nullptr;
    std::vector<std::shared_ptr<Engine::Material>> EyeMaterials;
    std::vector<std::shared_ptr<Engine::Material>> BodyMaterials;

    void Randomize() override;
    /// Logs when the renderers or the material lists are missing; true when all is set.
    bool Validate() const;

    void Awake() override { Validate(); }
    void Read(Engine::ComponentReader& r) override;
};

}  // namespace Kerfuzz::Character
