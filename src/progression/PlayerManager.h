#pragma once
// The player's profile (minimal: the places of the running session; skins come with the profile).
#include <vector>

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

namespace Kerfuzz::Player {

class PlayerManager : public Engine::IInitializable {
public:
    void Inject(Engine::Container& container);
    void Initialize() override;
    /// Forgets the places of the previous session.
    void ResetForSession() { _occupiedPlaces.clear(); }
    /// The player's place in each won level of this session (0 = first to qualify).
    const std::vector<int>& OccupiedPlaces() const { return _occupiedPlaces; }
    void AddOccupiedPlace(int place) { _occupiedPlaces.push_back(place); }

private:
    std::vector<int> _occupiedPlaces;
};

}  // namespace Kerfuzz::Player
