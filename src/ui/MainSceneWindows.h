#pragma once
// Ids of the main scene's windows.
#include <cstdint>

namespace Kerfuzz::UI {

enum class MainSceneWindows : std::int32_t {
    None = 0,
    MainMenu = 1,
    Shop = 2,
    Skins = 3,
    BattlePass = 4,
    Settings = 5,
    ConfirmationSkin = 6,
};

}  // namespace Kerfuzz::UI
