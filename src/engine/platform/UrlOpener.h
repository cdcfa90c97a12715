#pragma once
// Opens a web or store address in the system's browser or store: `xdg-open ADDRESS`, run directly
// (no shell, so nothing in the address is read as a command). Until launching is switched on
// (windowed runs) an address is only logged.
#include <string>

namespace Engine::Platform {

class UrlOpener {
public:
    /// True when the address was handed to xdg-open (or logged while launching is off); false (logged)
    /// for an address that is not http(s) or market: or that holds spaces or control characters.
    static bool Open(const std::string& url);
    static void SetLaunchEnabled(bool enabled);
    static bool LaunchEnabled();
    /// The last address asked for (tests).
    static const std::string& LastOpened();
    static bool IsOpenable(const std::string& url);
};

}  // namespace Engine::Platform
