/*
 * Converts window ids to names and back by searching one table, so both directions agree.
 */
#include "ui/MainSceneWindows.h"

#include <array>
#include <utility>

namespace Kerfuzz::UI {

namespace {
// A new id needs a row here and a larger array size.
constexpr std::array<std::pair<MainSceneWindows, std::string_view>, 7> kNames{{
    {MainSceneWindows::None, "None"},
    {MainSceneWindows::MainMenu, "MainMenu"},
    {MainSceneWindows::Shop, "Shop"},
    {MainSceneWindows::Skins, "Skins"},
    {MainSceneWindows::BattlePass, "BattlePass"},
    {MainSceneWindows::Settings, "Settings"},
    {MainSceneWindows::ConfirmationSkin, "ConfirmationSkin"},
}};
}  // namespace

std::string_view ToString(MainSceneWindows type) {
    for (const auto& [t, name] : kNames)
        if (t == type) return name;
    // Reached for a value without a row.
    return "?";
}

// The match is exact, including case, and a failed search leaves the caller's value untouched.
bool TryParse(std::string_view name, MainSceneWindows& type) {
    for (const auto& [t, n] : kNames)
        if (n == name) {
            type = t;
            return true;
        }
    return false;
}

}  // namespace Kerfuzz::UI
