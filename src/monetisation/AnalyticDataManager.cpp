#include "monetisation/AnalyticDataManager.h"

#include "engine/core/Log.h"
#include "engine/platform/AnalyticsSink.h"

namespace Kerfuzz::Analytics {

void AnalyticDataManager::Initialize() { Engine::Log::Info("AnalyticDataManager initialized"); }

void AnalyticDataManager::SetCountLevel(int) {
    if (_levelCount < 0) _levelCount = 0;
    if (_levelCount < INT_MAX) ++_levelCount;
}

void AppMetricaWrapper::LevelStart(const std::string& levelName, int levelCount, int levelRandom) {
    Engine::Platform::AnalyticsSink::Report(
        "analytics", "level_start",
        {{"level_name", levelName}, {"level_count", levelCount}, {"level_random", levelRandom}}, true);
}

void AppMetricaWrapper::LevelFinish(const std::string& levelName, int levelCount, int levelRandom,
                                    const std::string& result, int time, int place, int continueFlag) {
    Engine::Platform::AnalyticsSink::Report("analytics", "level_finish",
                                            {{"level_name", levelName},
                                             {"level_count", levelCount},
                                             {"level_random", levelRandom},
                                             {"result", result},
                                             {"time", time},
                                             {"place", place},
                                             {"continue", continueFlag}},
                                            true);
}

}  // namespace Kerfuzz::Analytics
