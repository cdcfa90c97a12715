// Shared main for every test program. Console logging is off unless KERFUZZ_TEST_LOG=1,
// so test output stays readable; tests that check log lines use ScopedLogCapture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (const char* v = std::getenv("KERFUZZ_TEST_LOG"); v && *v == '1')
        Engine::Log::AddSink(std::make_shared<Engine::ConsoleSink>());
    return RUN_ALL_TESTS();
}
