/*
 * Turns analytics events into JSON lines, buffered per channel and appended to one file per
 * channel in the data directory. Report also keeps each event in an in-memory history, which is
 * separate from the buffers: flushing doesn't shorten it, and clearing it loses no pending lines.
 */
#include "engine/platform/AnalyticsSink.h"

#include <cstdio>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Time.h"

namespace Engine::Platform {
namespace {
struct State {
    std::map<std::string, std::vector<std::string>> buffered;
    std::vector<nlohmann::ordered_json> history;
    std::function<std::string()> clock;
};
State& S() {
    static State s;
    return s;
}

void WriteLines(const std::string& channel, const std::vector<std::string>& lines) {
    // Without this, flushing an emptied channel would still open its file.
    if (lines.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(Paths::DataDir(), ec);
    const std::string path = Paths::DataDir() + "/" + channel + ".jsonl";
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) {
        Log::Warning("Analytics: can't write '{0}'", path);
        return;
    }
    for (const auto& l : lines) std::fprintf(f, "%s\n", l.c_str());
    std::fclose(f);
}
}  // namespace

void AnalyticsSink::Report(const std::string& channel, const std::string& event,
                           const nlohmann::ordered_json& parameters, bool urgently) {
    nlohmann::ordered_json line;
    line["event"] = event;
    // Null parameters become an empty object, so readers of the file don't meet a null here.
    line["params"] = parameters.is_null() ? nlohmann::ordered_json::object() : parameters;
    if (S().clock) line["time"] = S().clock();
    line["frame"] = Time::frameCount();
    // Only the history entry names its channel; in the files the file name does that.
    nlohmann::ordered_json entry = line;
    entry["channel"] = channel;
    S().history.push_back(std::move(entry));
    auto& buf = S().buffered[channel];
    buf.push_back(line.dump());
    // The 32nd buffered line triggers a write, and an urgent event takes the lines waiting before
    // it along, which keeps their order.
    if (urgently || buf.size() >= 32) {
        WriteLines(channel, buf);
        buf.clear();
    }
}

void AnalyticsSink::Flush() {
    for (auto& [channel, lines] : S().buffered) {
        WriteLines(channel, lines);
        lines.clear();
    }
}

void AnalyticsSink::SetClock(std::function<std::string()> clock) { S().clock = std::move(clock); }

// Refers to the live list, so a later Report may move the entries.
const std::vector<nlohmann::ordered_json>& AnalyticsSink::History() { return S().history; }
void AnalyticsSink::ClearHistory() { S().history.clear(); }

}  // namespace Engine::Platform
