#pragma once
// Counters the analytics reports carry from one run to the next.
#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>

#include "progression/BaseSaveData.h"

namespace Kerfuzz::Save {

class AnalyticSaveData : public BaseSaveData<AnalyticSaveData> {
public:
    /// The analytics name of the last level or session started.
    std::string LastLevelName;

    /// Levels and sessions started; a negative stored value reads as 0.
    int32_t LevelCount() const { return std::max(_levelCount, 0); }
    void SetLevelCount(int32_t value) { _levelCount = value; }
    /// 1 when the last start was a series session, 0 for a single level; negatives read as 0.
    int32_t LastLevelRandom() const { return std::max(_lastLevelRandom, 0); }
    void SetLastLevelRandom(int32_t value) { _lastLevelRandom = value; }

    static constexpr auto SaveFields() {
        return std::tuple{Field("LastLevelName", &AnalyticSaveData::LastLevelName),
                          Field("_levelCount", &AnalyticSaveData::_levelCount),
                          Field("_lastLevelRandom", &AnalyticSaveData::_lastLevelRandom)};
    }

private:
    int32_t _levelCount = 0;
    int32_t _lastLevelRandom = 0;
};

}  // namespace Kerfuzz::Save
