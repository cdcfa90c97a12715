#pragma once
// A public UTC time web service answering JSON with "utc_datetime" or "currentDateTime" (and
// "error" on failure). A request makes up to 3 attempts of 3 seconds each on network and HTTP
// errors; an answer without a usable time fails at once.
#include <cstddef>
#include <string>

#include "engine/routines/Routine.h"
#include "engine/routines/Routines.h"
#include "progression/BaseGetDateTime.h"

namespace Kerfuzz::TimeUtils {

class TimeOnline : public BaseGetDateTime {
public:
    static constexpr int COUNT_ATTEMP = 3;
    /// Seconds per attempt, connecting included.
    static constexpr double TIMEOUT = 3;
    /// Largest answer read; a time answer is a few hundred bytes.
    static constexpr size_t MAX_ANSWER_BYTES = 64 * 1024;

    explicit TimeOnline(std::string url) : _url(std::move(url)) {}
    ~TimeOnline() override { Cancel(); }

    /// Starts a request (a request in progress is dropped first).
    void TryUpdateDateTime() override;
    bool IsAuthentically() const override { return true; }
    void Cancel() override;
    std::string Name() const override { return "TimeOnline"; }

    const std::string& Url() const { return _url; }
    /// Failed attempts of the current or last request.
    int AttemptCounter() const { return _attemptCounter; }

    /// Reads a service's answer into UTC; false (logged) when it holds no usable time (none, one
    /// that doesn't parse, or one outside MIN_TRUSTED_YEAR..MAX_TRUSTED_YEAR).
    static bool ReadAnswer(const std::string& body, Engine::DateTime& out);

private:
    Engine::Routine Request();

    std::string _url;
    int _attemptCounter = 0;
    Engine::RoutineId _routine;
};

}  // namespace Kerfuzz::TimeUtils
