#pragma once
// The money icons: pictures by icon id for soft and hard money, plus the respawn-token and ad pictures.
// Pictures are asset names; an empty name is no picture.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace Kerfuzz {

struct SpriteItem {
    std::string Id;
    std::string Icon;
};

class SpriteSetting {
public:
    std::vector<SpriteItem> SoftMonies;
    std::vector<SpriteItem> HardMonies;
    std::string ResurrectionCoinSprite;
    std::string AdSprite;

    /// The icon with that id; an unknown id logs an error and gives the first soft icon (or none).
    const std::string& GetSoftSprite(const std::string& id) const { return Find(SoftMonies, id); }
    /// As GetSoftSprite, over the hard-money icons.
    const std::string& GetHardSprite(const std::string& id) const { return Find(HardMonies, id); }

private:
    static const std::string& Find(const std::vector<SpriteItem>& items, const std::string& id);
};

void from_json(const nlohmann::json& j, SpriteItem& item);
void from_json(const nlohmann::json& j, SpriteSetting& setting);

}  // namespace Kerfuzz
