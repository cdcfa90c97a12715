#pragma once
// The command line of the kerfuzz binary.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Kerfuzz::App {

struct CommandLine {
    bool help = false;
    bool headless = false;
    bool autoplay = false;
    float autoplaySkill = 0.7f;
    int sessions = 1;
    std::optional<int> bots;  // --bots
    std::string report;       // --report FILE
    std::optional<uint64_t> seed;
    std::string dataDir;
    std::string level;
    std::string window;  // --window NAME: the main-scene window to open on
    std::optional<long> frames;
    std::string screenshot;
    bool realtime = false;
    std::string logLevel = "info";
    std::vector<std::pair<std::string, std::string>> settings;  // --set NAME=VALUE
    std::vector<std::string> prefs;                             // the prefs subcommand and its arguments
    bool config = false;                                        // the config subcommand

    /// Parses argv; false with `error` filled on a bad or unknown argument.
    static bool Parse(int argc, char** argv, CommandLine& out, std::string& error);
    static const char* Usage();
};

}  // namespace Kerfuzz::App
