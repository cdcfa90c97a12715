#pragma once
// Stand-in for the analytics, attribution and social SDKs: each event becomes one JSON line in a file
// of the data dir, {"event", "params" (in the order given), "time" (the game's clock), "frame"}.
// Urgent events are written through at once, with everything buffered before them; the others are
// buffered until 32 wait or Flush.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Engine::Platform {

class AnalyticsSink {
public:
    /// `channel` names the file: <data dir>/<channel>.jsonl
    static void Report(const std::string& channel, const std::string& event, const nlohmann::ordered_json& parameters,
                       bool urgently);
    /// Writes the buffered events of every channel.
    static void Flush();
    /// The time stamped on each line (the game sets its trusted time; empty: none).
    static void SetClock(std::function<std::string()> clock);
    /// Lines reported this run, in order, each with its "channel" (tests and the debug overlay).
    static const std::vector<nlohmann::ordered_json>& History();
    static void ClearHistory();
};

}  // namespace Engine::Platform
