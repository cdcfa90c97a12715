#pragma once
// Stand-in for the analytics, attribution and social SDKs: each event becomes one JSON line in a file
// of the data dir. Urgent events are written through at once; the others are buffered.
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Engine::Platform {

class AnalyticsSink {
public:
    /// `channel` names the file: <data dir>/<channel>.jsonl
    static void Report(const std::string& channel, const std::string& event, const nlohmann::json& parameters,
                       bool urgently);
    /// Writes the buffered events of every channel.
    static void Flush();
    /// Events reported this run, in order (tests and the debug overlay).
    static const std::vector<nlohmann::json>& History();
    static void ClearHistory();
};

}  // namespace Engine::Platform
