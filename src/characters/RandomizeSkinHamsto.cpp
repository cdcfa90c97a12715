/*
 * Picks one material for the eyes and one for the body, independently of each other, from lists
 * filled by material name in Read. Validate only reports an incomplete setup, while Randomize
 * makes its own checks and still dresses whichever half is complete.
 */
#include "characters/RandomizeSkinHamsto.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace Kerfuzz::Character {

KERFUZZ_COMPONENT(RandomizeSkinHamsto);

bool RandomizeSkinHamsto::Validate() const {
    if (Eye && Body && !EyeMaterials.empty() && !BodyMaterials.empty()) return true;
    Engine::Log::Error("RandomizeSkinHamsto: is not setting!!!");
    return false;
}

void RandomizeSkinHamsto::Randomize() {
    auto pick = [](const std::vector<std::shared_ptr<Engine::Material>>& list) {
        // Needs a non-empty list; both calls below test for that first.
        return list[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(list.size())))];
    };
    if (Eye && !EyeMaterials.empty()) Eye->SetSharedMaterial(pick(EyeMaterials));
    if (Body && !BodyMaterials.empty()) Body->SetSharedMaterial(pick(BodyMaterials));
}

void RandomizeSkinHamsto::Read(Engine::ComponentReader& r) {
    r.Ref("Eye", Eye);
    r.Ref("Body", Body);
    for (auto [field, list] : {std::pair{"EyeMaterials", &EyeMaterials}, std::pair{"BodyMaterials", &BodyMaterials}}) {
        std::vector<std::string> names;
        if (!r.Field(field, names)) continue;
        // A field that is present replaces the list. Names that give no material are dropped, so
        // the list can end up shorter.
        list->clear();
        for (const auto& n : names)
            if (auto m = Engine::Materials::Get(n)) list->push_back(std::move(m));
    }
}

}  // namespace Kerfuzz::Character
