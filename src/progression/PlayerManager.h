#pragma once
// The skins the player wears, and the places the player took in the levels of the current session.
#include <string>
#include <vector>

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

namespace Kerfuzz::Save {
class SaveManager;
class PlayerSaveData;
struct PlayerSkin;
}  // namespace Kerfuzz::Save

namespace Kerfuzz::Skins {
class SkinsManager;
}

namespace Kerfuzz::Player {

class PlayerManager : public Engine::IInitializable {
public:
    void Inject(Engine::Container& container);
    /// Takes the player record; a new player is dressed in the default body colour and face,
    /// both opened.
    void Initialize() override;

    /// The live worn skins; null while the record has none.
    Save::PlayerSkin* PlayerSkins() const;
    /// Whether `id` is the worn body colour, face or emotion.
    bool IsSkinActive(const std::string& id) const;

    /// Wears an opened skin of any kind; wearing the worn one again is only warned about.
    void SetSkin(const std::string& id);
    void SetFaceSkin(const std::string& id);
    void SetColorBodySkin(const std::string& id);
    void SetEmotionSkin(const std::string& id);

    /// Place per level of the current session, in level order (memory only).
    const std::vector<int>& OccupiedPlaces() const { return _occupiedPlaces; }
    void SetPlace(int place) { _occupiedPlaces.push_back(place); }
    void ResetForSession() { _occupiedPlaces = {}; }

private:
    enum class Part { Body, Face, Emotion };
    void Wear(const std::string& id, Part part);

    Save::SaveManager* _saveManager = nullptr;
    Skins::SkinsManager* _skinsManager = nullptr;
    Save::PlayerSaveData* _saveData = nullptr;
    std::vector<int> _occupiedPlaces;
};

}  // namespace Kerfuzz::Player
