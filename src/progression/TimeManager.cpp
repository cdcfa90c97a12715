/*
 * Establishes the trusted time by asking sources one at a time: the web services in configured
 * order, then the uptime source, then the device clock. AskSource makes one source active, and its
 * answer comes back through the success or fail handler, which either establishes the time or
 * moves on to the next index. Establish announces the time and restarts the routine that advances
 * it each frame. An online time is also stored with the current uptime, so that a later run can
 * derive the time without a network.
 */
#include "progression/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "core/Configs.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "progression/DateTimeSaveData.h"
#include "progression/SaveManager.h"
#include "progression/TimeOnline.h"
#include "progression/TimeSystemUnasleep.h"

namespace Kerfuzz::TimeUtils {

// The scene callback, the sources' handlers and the clock routine all use this object, so they are
// cut off before its members go.
TimeManager::~TimeManager() {
    if (_sceneLoadedCallback) Engine::SceneManager::RemoveCallback(_sceneLoadedCallback);
    for (auto& source : _getDateTimes) source->Cancel();
    Engine::Routines::StopAll(this);
}

void TimeManager::Inject(Engine::Container& container) {
    _eventManager = &container.Resolve<EventManager>();
    _saveManager = &container.Resolve<Save::SaveManager>();
}

void TimeManager::Initialize() {
    _saveData = _saveManager->GetSaveData<Save::DateTimeSaveData>();
    _dateTime = Engine::DateTime::UtcNow();
    _isTimeValidate = false;

    // Position in this list is the order of asking: with two addresses, the web services are 0 and
    // 1 and the uptime source is 2.
    for (const std::string& url : Configs::UrlTimeServers) _getDateTimes.push_back(std::make_unique<TimeOnline>(url));
    if (_uptimeReader) _getDateTimes.push_back(std::make_unique<TimeSystemUnasleep>(_uptimeReader));
    else _getDateTimes.push_back(std::make_unique<TimeSystemUnasleep>());
    for (auto& source : _getDateTimes) {
        source->OnSuccessTimeUpdate = [this](BaseGetDateTime& s) { OnSuccessTimeUpdate(s); };
        source->OnFailTimeUpdate = [this](BaseGetDateTime& s) { OnFailTimeUpdate(s); };
    }
    if (_saveData && _saveData->GetDateTimeDatas)
        for (const auto& [key, record] : *_saveData->GetDateTimeDatas) {
            // A damaged reference is left out (one warning); the next online time replaces it.
            if (!IsSaneTrustedTime(record.DateTime) || !std::isfinite(record.Unasleep)) {
                Engine::Log::Warning("TimeManager: the stored time reference {0} ({1}, uptime {2}) is out of range; ignored",
                                     key, record.DateTime.ToIsoString(), record.Unasleep);
                continue;
            }
            // References are keyed by source name, so a renamed uptime source no longer finds its
            // stored record.
            for (auto& source : _getDateTimes)
                if (auto* unasleep = dynamic_cast<IUnasleep*>(source.get()); unasleep && source->Name() == key)
                    unasleep->SetDateTimeUnasleepData(record);
        }

    Engine::Log::Info("TimeManager initialized");
    // Handlers and stored references must be in place by now, since the uptime source answers
    // inside the asking call.
    AskSource(0);
    _sceneLoadedCallback = Engine::SceneManager::AddSceneLoaded([this](Engine::Scene& scene) {
        if (scene.name() == MAIN_SCENE) Refresh();
    });
}

void TimeManager::Refresh() { AskSource(0); }

void TimeManager::AskSource(size_t index) {
    // Only the active source may answer: a refresh drops whatever an earlier round still awaits.
    for (auto& source : _getDateTimes) source->Cancel();
    // Set before asking, because a source that answers at once is checked against this index.
    _indexActive = index;
    if (index < _getDateTimes.size()) _getDateTimes[index]->TryUpdateDateTime();
}

void TimeManager::OnSuccessTimeUpdate(BaseGetDateTime& source) {
    if (_indexActive >= _getDateTimes.size() || _getDateTimes[_indexActive].get() != &source) return;
    if (!IsSaneTrustedTime(source.DateTime)) {
        // Derived from a reference far in the past or future: as good as no answer.
        Engine::Log::Warning("TimeManager: {0} found {1}, outside {2}..{3}; asking the next source", source.Name(),
                             source.DateTime.ToIsoString(), MIN_TRUSTED_YEAR, MAX_TRUSTED_YEAR);
        OnFailTimeUpdate(source);
        return;
    }
    _dateTime = source.DateTime;
    Establish(_dateTime);
    // Only a source that calls itself authentic, as TimeOnline does, renews the stored reference.
    if (source.IsAuthentically()) {
        StoreReference();
        _isTimeOnline = true;
    } else {
        _isTimeOnline = false;
    }
    // The web sources share one name, so the address tells them apart in the log.
    const auto* online = dynamic_cast<const TimeOnline*>(&source);
    LogEstablished(online ? source.Name() + " " + online->Url() : source.Name());
}

void TimeManager::OnFailTimeUpdate(BaseGetDateTime& source) {
    if (_indexActive >= _getDateTimes.size() || _getDateTimes[_indexActive].get() != &source) return;
    if (_indexActive + 1 < _getDateTimes.size()) {
        AskSource(_indexActive + 1);
        return;
    }
    // One past the last source means that none is active, so both handlers ignore a late answer.
    _indexActive = _getDateTimes.size();
    _dateTime = Engine::DateTime::UtcNow();
    Establish(_dateTime);
    LogEstablished("the device clock");
}

void TimeManager::LogEstablished(const std::string& source) const {
    Engine::Log::Info("TimeManager: trusted time {0} from {1} ({2})", _dateTime.ToIsoString(), source,
                      _isTimeOnline ? "online" : "offline");
}

// A start of 10:00:05 against a trusted time of 10:00:03 gives -2, which is returned as 0.
double TimeManager::SecondsSince(const Engine::DateTime& start) const {
    return std::max(0.0, (_dateTime - start).TotalSeconds());
}

void TimeManager::Establish(const Engine::DateTime& time) {
    _dateTime = time;
    // Set before the event is sent, so that listeners already see a validated time.
    _isTimeValidate = true;
    _eventManager->Send<Event::DateTimeSettingEvent>();
    // Two running clocks would add each frame's time twice.
    if (_clockRoutine) Engine::Routines::Stop(_clockRoutine);
    _clockRoutine = Engine::Routines::Start(this, Clock(), "TimeManagerClock");
}

void TimeManager::StoreReference() {
    std::map<std::string, Save::DateTimeUnasleepData> references;
    for (auto& source : _getDateTimes) {
        auto* unasleep = dynamic_cast<IUnasleep*>(source.get());
        if (!unasleep) continue;
        const double uptime = unasleep->GetTimeUnasleep();
        if (uptime <= 0) continue;
        // Pairs the trusted time with the uptime at that moment: 12:00:00 at uptime 500 lets a
        // later uptime of 800 mean 12:05:00.
        const Save::DateTimeUnasleepData record{_dateTime, uptime};
        references[source->Name()] = record;
        // The uptime source derives from the newest reference for the rest of the run too.
        unasleep->SetDateTimeUnasleepData(record);
    }
    if (!_saveData) return;
    // The stored map is replaced whole, so a source that gave no uptime reading has no entry in
    // it.
    _saveData->GetDateTimeDatas = std::move(references);
    _saveManager->ForceSave();
}

Engine::Routine TimeManager::Clock() {
    while (true) {
        // Waiting first leaves the established time as it is until the next frame.
        co_await Engine::NextFrame();
        _dateTime = _dateTime.AddSeconds(Engine::Time::unscaledDeltaTime());
    }
}

}  // namespace Kerfuzz::TimeUtils
