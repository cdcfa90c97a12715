/*
 * Keeps one saved count from going below zero on both ways in: the setter drops negative values,
 * and OnLoaded repairs what came from storage.
 */
#pragma once
// The player's resurrection tokens.
#include <cstdint>
#include <tuple>

#include "engine/core/Log.h"

#include "progression/BaseSaveData.h"

namespace Kerfuzz::Save {

class ResurrectionSaveData : public BaseSaveData<ResurrectionSaveData> {
public:
    int32_t TokenResurrection() const { return _tokenResurrection; }
    /// Negative values are ignored.
    void SetTokenResurrection(int32_t value) {
        // Refused rather than clamped: with 2 tokens held, setting -1 leaves 2.
        if (value >= 0) _tokenResurrection = value;
    }

    /// A token count stored negative loads as 0.
    void OnLoaded() {
        if (_tokenResurrection >= 0) return;
        Engine::Log::Warning("ResurrectionSaveData: a stored token count of {0} loads as 0", _tokenResurrection);
        _tokenResurrection = 0;
    }

    // Loading reaches the private field through this member pointer, past the setter's check, so
    // OnLoaded has to test the range.
    static constexpr auto SaveFields() {
        return std::tuple{Field("_tokenResurrection", &ResurrectionSaveData::_tokenResurrection)};
    }

private:
    int32_t _tokenResurrection = 0;
};

}  // namespace Kerfuzz::Save
