#pragma once
// The player's settings, kept in the local document.
#include <string>
#include <tuple>

#include "progression/BaseSaveData.h"

namespace Kerfuzz::Save {

class SettingSaveDate : public BaseSaveData<SettingSaveDate> {
public:
    bool IsSound = true;
    bool IsMusic = true;
    /// The interface language's code as the localization tables name it; empty until chosen.
    std::string LanguageCode;

    static constexpr auto SaveFields() {
        return std::tuple{Field("IsSound", &SettingSaveDate::IsSound), Field("IsMusic", &SettingSaveDate::IsMusic),
                          Field("LanguageCode", &SettingSaveDate::LanguageCode)};
    }
};

}  // namespace Kerfuzz::Save
