#pragma once
// The player's resurrection tokens.
#include <cstdint>
#include <tuple>

#include "progression/BaseSaveData.h"

namespace Kerfuzz::Save {

class ResurrectionSaveData : public BaseSaveData<ResurrectionSaveData> {
public:
    int32_t TokenResurrection() const { return _tokenResurrection; }
    /// Negative values are ignored.
    void SetTokenResurrection(int32_t value) {
        if (value >= 0) _tokenResurrection = value;
    }

    static constexpr auto SaveFields() {
        return std::tuple{Field("_tokenResurrection", &ResurrectionSaveData::_tokenResurrection)};
    }

private:
    int32_t _tokenResurrection = 0;
};

}  // namespace Kerfuzz::Save
