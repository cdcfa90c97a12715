#pragma once
// The skins the player has opened, in the order they were opened, without duplicates.
#include <string>
#include <tuple>
#include <vector>

#include "progression/BaseSaveData.h"

namespace Kerfuzz::Save {

class SkinsSaveData : public BaseSaveData<SkinsSaveData> {
public:
    /// The live list of opened skin ids; only the skins service appends to it.
    std::vector<std::string>& OpenSkins() { return _openSkins; }
    const std::vector<std::string>& OpenSkins() const { return _openSkins; }

    static constexpr auto SaveFields() { return std::tuple{Field("_openSkins", &SkinsSaveData::_openSkins)}; }

private:
    std::vector<std::string> _openSkins;
};

}  // namespace Kerfuzz::Save
