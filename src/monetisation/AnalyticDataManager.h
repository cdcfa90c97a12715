#pragma once
// Values that analytics reports need across levels and restarts: the running level count and the
// last level's name and kind, kept in the saved analytics record.
#include <climits>
#include <string>

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

namespace Kerfuzz::Save {
class SaveManager;
class AnalyticSaveData;
}  // namespace Kerfuzz::Save

namespace Kerfuzz::Analytics {

class AnalyticDataManager : public Engine::IInitializable {
public:
    void Inject(Engine::Container& c);
    void Initialize() override;

    /// Levels and sessions started so far; a negative stored count reads as 0 (and 0 is written back).
    int CountLevel();
    /// Raises the stored count by one, whatever is passed (callers pass the current count plus one);
    /// the largest count stays where it is. Saves at once.
    void SetCountLevel(int);
    /// The last level's analytics name, or empty without a record.
    std::string LastNameLevel() const;
    void SetLastNameLevel(const std::string& name);
    int LastLevelRandom();
    void SetLastLevelRandom(int value);

private:
    Save::SaveManager* _saveManager = nullptr;
    Save::AnalyticSaveData* _saveData = nullptr;
};

/// The product-analytics reports of the level flow.
class AppMetricaWrapper {
public:
    static void LevelStart(const std::string& levelName, int levelCount, int levelRandom);
    static void LevelFinish(const std::string& levelName, int levelCount, int levelRandom, const std::string& result,
                            int time, int place, int continueFlag);
};

}  // namespace Kerfuzz::Analytics
