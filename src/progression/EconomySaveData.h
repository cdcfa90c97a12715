#pragma once
// The player's two balances. Balances never go negative: the setters ignore negative values.
#include <cstdint>
#include <tuple>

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

    static constexpr auto SaveFields() {
        return std::tuple{Field("_softMoney", &EconomySaveData::_softMoney),
                          Field("_hardMoney", &EconomySaveData::_hardMoney)};
    }

private:
    int32_t _softMoney = 0;
    int32_t _hardMoney = 0;
};

}  // namespace Kerfuzz::Save
