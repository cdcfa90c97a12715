#pragma once
// The player's two balances. Balances never go negative: the setters ignore negative values.
#include <cstdint>
#include <tuple>

#include "engine/core/Log.h"

#include "progression/BaseSaveData.h"

namespace Kerfuzz::Save {

class EconomySaveData : public BaseSaveData<EconomySaveData> {
public:
    int32_t SoftMoney() const { return _softMoney; }
    /// Negative values are ignored.
    void SetSoftMoney(int32_t value) {
        if (value >= 0) _softMoney = value;
    }
    int32_t HardMoney() const { return _hardMoney; }
    /// Negative values are ignored.
    void SetHardMoney(int32_t value) {
        if (value >= 0) _hardMoney = value;
    }

    /// A balance stored negative (by hand, or by another writer) loads as 0.
    void OnLoaded() {
        for (int32_t* balance : {&_softMoney, &_hardMoney})
            if (*balance < 0) {
                Engine::Log::Warning("EconomySaveData: a stored balance of {0} loads as 0", *balance);
                *balance = 0;
            }
    }

    static constexpr auto SaveFields() {
        return std::tuple{Field("_softMoney", &EconomySaveData::_softMoney),
                          Field("_hardMoney", &EconomySaveData::_hardMoney)};
    }

private:
    int32_t _softMoney = 0;
    int32_t _hardMoney = 0;
};

}  // namespace Kerfuzz::Save
