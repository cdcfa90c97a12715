#pragma once
// Deployment settings that point every online service of a game run at the loopback, where nothing
// listens: a test that starts the binary reaches nothing past this machine and waits for no name
// lookup. Connections there are refused at once.
#include <string>
#include <vector>

namespace KerfuzzTest {

inline const std::vector<std::string>& LoopbackServiceArgs() {
    static const std::vector<std::string> args = {
        "--set", "UrlTimeServers=http://127.0.0.1:1/api/timezone/Etc/UTC,http://127.0.0.1:1/api/json/utc/now",
        "--set", "LocalizationSourceUrl=http://127.0.0.1:1/localization.csv",
        "--set", "AdUrl=http://127.0.0.1:1/ad.csv",
        "--set", "RateUsUrl=http://127.0.0.1:1/rateus.csv",
    };
    return args;
}

/// The same as one string for a shell command line.
inline std::string LoopbackServiceFlags() {
    std::string flags;
    for (const auto& arg : LoopbackServiceArgs()) flags += " " + arg;
    return flags;
}

}  // namespace KerfuzzTest
