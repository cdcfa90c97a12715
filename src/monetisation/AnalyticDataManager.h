#pragma once
// Values that analytics reports need across levels: the running level count and the last level's
// name and kind. Kept in memory for now; the saved record joins when the save system lands.
#include <climits>
#include <string>

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

namespace Kerfuzz::Analytics {

class AnalyticDataManager : public Engine::IInitializable {
public:
    void Inject(Engine::Container&) {}
    void Initialize() override;

    /// Levels and sessions started so far (never negative).
    int CountLevel() const { return _levelCount < 0 ? 0 : _levelCount; }
    /// Raises the count by one, whatever is passed (callers pass the current count plus one).
    void SetCountLevel(int);
    const std::string& LastNameLevel() const { return _lastLevelName; }
    void SetLastNameLevel(const std::string& name) { _lastLevelName = name; }
    int LastLevelRandom() const { return _lastLevelRandom < 0 ? 0 : _lastLevelRandom; }
    void SetLastLevelRandom(int value) { _lastLevelRandom = value; }

private:
    std::string _lastLevelName;
    int _levelCount = 0;
    int _lastLevelRandom = 0;
};

/// The product-analytics reports of the level flow.
class AppMetricaWrapper {
public:
    static void LevelStart(const std::string& levelName, int levelCount, int levelRandom);
    static void LevelFinish(const std::string& levelName, int levelCount, int levelRandom, const std::string& result,
                            int time, int place, int continueFlag);
};

}  // namespace Kerfuzz::Analytics
