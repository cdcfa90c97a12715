#pragma once
// The --report file: one JSON line per level played and one per session, written as they end:
//   {"type":"level","session":1,"level":"race_meadow","seed":1,"characters":60,"qualified":40,
//    "player_qualified":true,"place":12,"duration":74.3,"falls":5,"respawns":5,"resurrections":0}
//   {"type":"session","session":1,"levels":["race_meadow"],"won":false,"soft":120,"hard":0,
//    "battle_pass_points":30}
// `place` is the player's 0-based finishing place (null when out); `duration` the game seconds the
// level ran (StartLevel to FinishLevel, over every attempt when a resurrection replayed it); falls and
// respawns are the player's. Everything comes from the game's own events and services, so the same
// seed headless gives the same file.
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/di/Container.h"

class EventManager;
namespace Kerfuzz::Event {
struct CharacterDropEvent;
struct CompleteLevelEvent;
}  // namespace Kerfuzz::Event

namespace Kerfuzz::App {

class SessionReport {
public:
    SessionReport(Engine::Container& container, const std::string& path, std::optional<uint64_t> seed);
    ~SessionReport();
    SessionReport(const SessionReport&) = delete;
    SessionReport& operator=(const SessionReport&) = delete;

    bool IsOpen() const { return out_.is_open(); }
    /// Called once per frame: notices the end of a session.
    void Tick();

    void OnStartLevel();
    void OnFinishLevel();
    void OnCharacterDrop(const Event::CharacterDropEvent& e);
    void OnResurrection();
    void OnCompleteLevel(const Event::CompleteLevelEvent& e);

private:
    void Write(const std::string& line);
    void ResetLevel();

    Engine::Container& container_;
    EventManager* bus_ = nullptr;
    std::ofstream out_;
    std::optional<uint64_t> seed_;
    int session_ = 0;
    bool inSession_ = false;
    std::vector<std::string> levels_;
    // The level being played.
    bool levelOpen_ = false;
    double startedAt_ = -1;
    double duration_ = 0;
    int characters_ = 0;
    int falls_ = 0;
    int respawns_ = 0;
    int resurrections_ = 0;
};

}  // namespace Kerfuzz::App
