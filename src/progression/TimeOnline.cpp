/*
 * Asks one web address for the time in a routine: download, retry on transfer errors, then parse.
 * A request that runs to its end reports one Succeed or Fail; a cancelled one reports neither.
 * ReadAnswer turns the body into a UTC time and needs no request, so it can be called on any text.
 */
#include "progression/TimeOnline.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/LogExcerpt.h"
#include "engine/io/HttpClient.h"
#include "engine/io/Json.h"

namespace Kerfuzz::TimeUtils {
namespace {

// A missing member and one that isn't a string both read as empty, which ReadAnswer treats as
// absent.
std::string StringMember(const nlohmann::json& answer, const char* name) {
    const auto it = answer.find(name);
    return it != answer.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void TimeOnline::TryUpdateDateTime() {
    Cancel();
    _routine = Engine::Routines::Start(this, Request(), "TimeOnline");
}

void TimeOnline::Cancel() {
    if (_routine) Engine::Routines::Stop(_routine);
    _routine = {};
}

Engine::Routine TimeOnline::Request() {
    // Counts failures: ordinary errors end the request at the third, an oversized answer ends it
    // at once whatever the count.
    _attemptCounter = 0;
    while (true) {
        // Dropping the request (routine stopped) cancels the transfer.
        const std::shared_ptr<Engine::HttpRequest> request = Engine::HttpClient::Instance().Get(_url, TIMEOUT, MAX_ANSWER_BYTES);
        // The shared pointer lives in the coroutine's frame, so the raw pointer in the wait stays
        // valid until the answer is in.
        co_await Engine::WaitUntil{[r = request.get()] { return r->IsDone(); }};
        const Engine::HttpResult& result = request->Result();
        if (!result.ok) {
            Engine::Log::Error("TimeOnline: Error download:{0}", result.error);
            // An answer refused for its size would be refused again.
            if (++_attemptCounter < COUNT_ATTEMP && !result.tooLarge) continue;
            // Forgotten before reporting, because the handler may ask another source and so call
            // Cancel, which would otherwise stop the routine that is still running here. The same
            // holds after a read answer.
            _routine = {};
            Fail();
            co_return;
        }
        Engine::DateTime time;
        const bool read = ReadAnswer(result.body, time);
        _routine = {};
        if (read) Succeed(time);
        else Fail();
        co_return;
    }
}

bool TimeOnline::ReadAnswer(const std::string& body, Engine::DateTime& out) {
    if (body.empty()) return false;
    nlohmann::json answer;
    std::string reason;
    if (!Engine::TryParseJson(body, answer, reason) || !answer.is_object()) {
        Engine::Log::Error("TimeOnline: Result parse is null! String result: {0}", Engine::LogExcerpt(body));
        return false;
    }
    // A service may send the member on success too: a null error counts as no error.
    if (const auto error = answer.find("error"); error != answer.end() && !error->is_null()) {
        Engine::Log::Error("TimeOnline: Error download:{0}",
                           Engine::LogExcerpt(error->is_string() ? error->get<std::string>() : error->dump()));
        return false;
    }
    std::string text = StringMember(answer, "utc_datetime");
    if (text.empty()) text = StringMember(answer, "currentDateTime");
    if (text.empty()) return false;

    // Parsed into a local, so the caller's value changes only when every check has passed.
    Engine::DateTime time;
    if (!Engine::DateTime::TryParseIso(text, time)) {
        Engine::Log::Error("TimeOnline: Format Exception Parse Date. String data: {0}", Engine::LogExcerpt(text));
        return false;
    }
    if (!IsSaneTrustedTime(time)) {
        Engine::Log::Error("TimeOnline: the answered time {0} is outside {1}..{2}; refused", time.ToIsoString(),
                           MIN_TRUSTED_YEAR, MAX_TRUSTED_YEAR);
        return false;
    }
    // A zone in the text has been applied; a time without one comes from a UTC service and is UTC.
    out = time.SpecifyKind(Engine::DateTimeKind::Utc);
    return true;
}

}  // namespace Kerfuzz::TimeUtils
