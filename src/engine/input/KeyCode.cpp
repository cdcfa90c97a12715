/*
 * Translates between key names and KeyCode values through one table, built at the first lookup and
 * used in both directions.
 */
#include "engine/input/KeyCode.h"

#include <map>

namespace Engine {

namespace {
const std::map<std::string_view, KeyCode>& Names() {
    // The map's keys are views of string literals, which live as long as the program, so neither
    // the map nor the names KeyCodeName returns can dangle.
    static const std::map<std::string_view, KeyCode> names = [] {
        std::map<std::string_view, KeyCode> m = {
            {"Backspace", KeyCode::Backspace}, {"Tab", KeyCode::Tab}, {"Return", KeyCode::Return},
            {"Escape", KeyCode::Escape}, {"Space", KeyCode::Space}, {"Delete", KeyCode::Delete},
            {"UpArrow", KeyCode::UpArrow}, {"DownArrow", KeyCode::DownArrow}, {"RightArrow", KeyCode::RightArrow},
            {"LeftArrow", KeyCode::LeftArrow}, {"Insert", KeyCode::Insert}, {"Home", KeyCode::Home},
            {"End", KeyCode::End}, {"PageUp", KeyCode::PageUp}, {"PageDown", KeyCode::PageDown},
            {"RightShift", KeyCode::RightShift}, {"LeftShift", KeyCode::LeftShift},
            {"RightControl", KeyCode::RightControl}, {"LeftControl", KeyCode::LeftControl},
            {"RightAlt", KeyCode::RightAlt}, {"LeftAlt", KeyCode::LeftAlt},
        };
        static const char* letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                        "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
        // Relies on A to Z being consecutive in the enum: E has index 4, so it gets 97 + 4 = 101.
        // A value inserted between them would shift the letters after it.
        for (int i = 0; i < 26; ++i) m[letters[i]] = static_cast<KeyCode>(static_cast<int>(KeyCode::A) + i);
        static const char* digits[] = {"Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4",
                                       "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9"};
        for (int i = 0; i < 10; ++i) m[digits[i]] = static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + i);
        static const char* fkeys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
        // F1 to F12 must stay consecutive too: F5 becomes 282 + 4 = 286.
        for (int i = 0; i < 12; ++i) m[fkeys[i]] = static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + i);
        return m;
    }();
    return names;
}
}  // namespace

KeyCode KeyCodeFromName(std::string_view name) {
    auto it = Names().find(name);
    return it == Names().end() ? KeyCode::None : it->second;
}

std::string_view KeyCodeName(KeyCode key) {
    // The map is ordered by name, so finding a value takes a linear scan; no value has two names
    // here, so the first match is the only one.
    for (const auto& [name, k] : Names())
        if (k == key) return name;
    return "None";
}

}  // namespace Engine
