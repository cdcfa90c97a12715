#include "monetisation/AnalyticDataManager.h"

#include "engine/core/Log.h"
#include "monetisation/AnalyticSaveData.h"
#include "progression/SaveManager.h"
#include "engine/platform/AnalyticsSink.h"

namespace Kerfuzz::Analytics {

void AnalyticDataManager::Inject(Engine::Container& c) { _saveManager = &c.Resolve<Save::SaveManager>(); }

void AnalyticDataManager::Initialize() {
    _saveData = _saveManager->GetSaveData<Save::AnalyticSaveData>();
    Engine::Log::Info("AnalyticDataManager initialized");
}

int AnalyticDataManager::CountLevel() {
    if (!_saveData) return 0;
    // LevelCount() reads a negative stored count as 0; writing that back clears the negative.
    const int32_t count = _saveData->LevelCount();
    if (count == 0) _saveData->SetLevelCount(0);
    return count;
}

void AnalyticDataManager::SetCountLevel(int) {
    if (!_saveData) {
        Engine::Log::Error("Save is null!!!");
        return;
    }
    const int32_t count = _saveData->LevelCount();
    _saveData->SetLevelCount(count < INT32_MAX ? count + 1 : count);
    _saveManager->ForceSave();
}

std::string AnalyticDataManager::LastNameLevel() const { return _saveData ? _saveData->LastLevelName : std::string(); }

void AnalyticDataManager::SetLastNameLevel(const std::string& name) {
    if (!_saveData) {
        Engine::Log::Error("Save is null!!!");
        return;
    }
    _saveData->LastLevelName = name;
    _saveManager->ForceSave();
}

int AnalyticDataManager::LastLevelRandom() { return _saveData ? _saveData->LastLevelRandom() : 0; }

void AnalyticDataManager::SetLastLevelRandom(int value) {
    if (!_saveData) {
        Engine::Log::Error("Save is null!!!");
        return;
    }
    _saveData->SetLastLevelRandom(value);
    _saveManager->ForceSave();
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
