#pragma once
// The character registry (minimal: what the game flow calls; registration rules come with the registry).
#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

namespace Kerfuzz::Character {

class CharactersManager : public Engine::IInitializable {
public:
    void Inject(Engine::Container& container);
    void Initialize() override;
    /// Empties the registry (a session or a single level starts).
    void ResetCharacter();
    /// Switches off the characters eliminated in the last level.
    void UnactiveCharacters();
    void SetMaxCountChar(int count) { _countMaxChar = count; }
    int CountMaxChar() const { return _countMaxChar; }

private:
    int _countMaxChar = 60;
};

}  // namespace Kerfuzz::Character
