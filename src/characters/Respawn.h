#pragma once
// Putting a fallen character back into play.
#include <glm/glm.hpp>

namespace Kerfuzz::Character {

class ICharacter;

/// Puts `character` at `position`, at rest and on its feet, facing the way it faced (flattened). A
/// character that fell over keeps its pose through a plain move, and one set down upside down has its
/// body half inside the floor, which then swallows it.
void SetDownUpright(ICharacter& character, const glm::vec3& position);

}  // namespace Kerfuzz::Character
