#pragma once
// Ids of the main scene's windows.
#include <cstdint>
#include <string_view>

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

/// The id's name as written in code ("MainMenu"); the number for a value outside the list.
std::string_view ToString(MainSceneWindows type);
/// The id of a name ("Shop"); false when no window has that name.
bool TryParse(std::string_view name, MainSceneWindows& type);

}  // namespace Kerfuzz::UI
