// The answer of a time server, as the time service reads it.
#include <string>

#include "engine/core/DateTime.h"
#include "FuzzTarget.h"
#include "progression/TimeOnline.h"

KERFUZZ_FUZZ_TARGET(TimeAnswer) {
    Engine::DateTime time;
    if (Kerfuzz::TimeUtils::TimeOnline::ReadAnswer(std::string(reinterpret_cast<const char*>(data), size), time))
        (void)time.ToIsoString();
}
