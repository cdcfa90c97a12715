#pragma once
// Battle pass progress: the current season and one record per season entered.
#include <cstdint>
#include <tuple>
#include <vector>

#include "progression/BaseSaveData.h"

namespace Kerfuzz::Save {

struct BattlePassSeasonData {
    int32_t IdSeason = 0;
    /// Points earned in the season.
    int32_t ExpCount = 0;
    /// One entry per prize handed out, in ladder order.
    std::vector<bool> ReceivAward;

    static constexpr auto SaveFields() {
        return std::tuple{Field("IdSeason", &BattlePassSeasonData::IdSeason),
                          Field("ExpCount", &BattlePassSeasonData::ExpCount),
                          Field("ReceivAward", &BattlePassSeasonData::ReceivAward)};
    }
};

class BattlePassSaveData : public BaseSaveData<BattlePassSaveData> {
public:
    int32_t CurIdSeason() const { return _curIdSeason; }
    /// Points of the current season; 0 while there is none.
    int32_t CurExp() const {
        const BattlePassSeasonData* season = CurSeasonData();
        return season ? season->ExpCount : 0;
    }
    /// Enters season `id` with a fresh record; a negative id is ignored.
    void SetNewSeason(int32_t id) {
        if (id < 0) return;
        _curIdSeason = id;
        _battlePassSeasonDatas.push_back(BattlePassSeasonData{id, 0, {}});
    }
    void AddPointForCurSeason(int32_t count) {
        if (BattlePassSeasonData* season = CurSeasonData()) season->ExpCount += count;
    }
    bool IsRewardRecived(int32_t index) const {
        const BattlePassSeasonData* season = CurSeasonData();
        return season && index >= 0 && static_cast<size_t>(index) < season->ReceivAward.size();
    }
    void AddRecivedReward() {
        if (BattlePassSeasonData* season = CurSeasonData()) season->ReceivAward.push_back(true);
    }
    const std::vector<BattlePassSeasonData>& BattlePassSeasonDatas() const { return _battlePassSeasonDatas; }

    static constexpr auto SaveFields() {
        return std::tuple{Field("_curIdSeason", &BattlePassSaveData::_curIdSeason),
                          Field("_battlePassSeasonDatas", &BattlePassSaveData::_battlePassSeasonDatas)};
    }

private:
    // The first record of the current season. Looked up on each use rather than cached, so the
    // pointer can never dangle when the list grows.
    BattlePassSeasonData* CurSeasonData() {
        for (auto& season : _battlePassSeasonDatas)
            if (season.IdSeason == _curIdSeason) return &season;
        return nullptr;
    }
    const BattlePassSeasonData* CurSeasonData() const {
        return const_cast<BattlePassSaveData*>(this)->CurSeasonData();
    }

    int32_t _curIdSeason = -1;
    std::vector<BattlePassSeasonData> _battlePassSeasonDatas;
};

}  // namespace Kerfuzz::Save
