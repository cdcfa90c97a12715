#pragma once
// The skins the player wears.
#include <optional>
#include <string>
#include <tuple>

#include "progression/BaseSaveData.h"

namespace Kerfuzz::Save {

/// Ids of the worn skins; EmotionSkin is empty while no emotion is chosen.
struct PlayerSkin {
    std::string BodyColorSkin;
    std::string FaceSkin;
    std::string EmotionSkin;

    static constexpr auto SaveFields() {
        return std::tuple{Field("BodyColorSkin", &PlayerSkin::BodyColorSkin), Field("FaceSkin", &PlayerSkin::FaceSkin),
                          Field("EmotionSkin", &PlayerSkin::EmotionSkin)};
    }
};

class PlayerSaveData : public BaseSaveData<PlayerSaveData> {
public:
    /// Absent for a new player until the player service dresses the character with the defaults.
    std::optional<Save::PlayerSkin> PlayerSkin;

    static constexpr auto SaveFields() { return std::tuple{Field("PlayerSkin", &PlayerSaveData::PlayerSkin)}; }
};

}  // namespace Kerfuzz::Save
