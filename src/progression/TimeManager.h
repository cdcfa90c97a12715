#pragma once
// The trusted UTC time every timed feature reads. It comes from the time web services in order,
// else from the device's uptime and the reference stored at the last online time, else from the
// device clock; once established it runs on by each frame's unscaled time, so moving the device
// clock doesn't move it. It is asked again on every load of the menu scene.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/DateTime.h"
#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"
#include "engine/routines/Routine.h"
#include "engine/routines/Routines.h"
#include "progression/BaseGetDateTime.h"

class EventManager;

namespace Kerfuzz::Save {
class SaveManager;
class DateTimeSaveData;
}  // namespace Kerfuzz::Save

namespace Kerfuzz::TimeUtils {

class TimeManager : public Engine::IInitializable {
public:
    /// The menu scene; each load of it refreshes the time.
    static constexpr const char* MAIN_SCENE = "Main";

    TimeManager() = default;
    ~TimeManager() override;
    TimeManager(const TimeManager&) = delete;
    TimeManager& operator=(const TimeManager&) = delete;

    void Inject(Engine::Container& container);
    /// Builds the sources from Configs::UrlTimeServers and starts asking them.
    void Initialize() override;

    /// The trusted UTC time; before the first result, the device's UTC time at start-up.
    Engine::DateTime GetDateTime() const { return _dateTime; }
    Engine::DateTime GetDate() const { return _dateTime.Date(); }
    /// True once a time was established (also from the device clock).
    bool IsTimeValidate() const { return _isTimeValidate; }
    /// True when the last established time came from a web service.
    bool IsTimeOnline() const { return _isTimeOnline; }
    /// Trusted seconds since `start`, never negative: a refresh may step the trusted time back (a
    /// service answering a little behind the time run on by frames), and a duration is not negative.
    double SecondsSince(const Engine::DateTime& start) const;

    /// Asks the sources again from the first one.
    void Refresh();

    /// The reader of the device's time since boot used by the uptime source (set before
    /// Initialize; tests and platforms without a boot clock).
    void SetUptimeReader(std::function<double()> reader) { _uptimeReader = std::move(reader); }

private:
    void AskSource(size_t index);
    void OnSuccessTimeUpdate(BaseGetDateTime& source);
    void OnFailTimeUpdate(BaseGetDateTime& source);
    void Establish(const Engine::DateTime& time);
    /// The one line saying the trusted time is established: its source, the time, online or not.
    void LogEstablished(const std::string& source) const;
    void StoreReference();
    Engine::Routine Clock();

    EventManager* _eventManager = nullptr;
    Save::SaveManager* _saveManager = nullptr;
    Save::DateTimeSaveData* _saveData = nullptr;
    std::vector<std::unique_ptr<BaseGetDateTime>> _getDateTimes;
    size_t _indexActive = 0;
    Engine::DateTime _dateTime;
    Engine::RoutineId _clockRoutine;
    bool _isTimeValidate = false;
    bool _isTimeOnline = false;
    std::function<double()> _uptimeReader;
    int _sceneLoadedCallback = 0;
};

}  // namespace Kerfuzz::TimeUtils
