#pragma once
// The catalogue of every skin. A skin's kind is the list it stands in; "DefaultBodyColor" and
// "DefaultFace" must exist, every player starts with them.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "progression/SkinData.h"

namespace Kerfuzz::Skins {

class SkinsConfig {
public:
    std::vector<SkinData> BodyColorSkins;
    std::vector<SkinData> FaceSkins;
    std::vector<EmotionSkinData> EmotionSkins;
    std::vector<TypeRaritySkinInfo> TypeRaritySkinInfos;

    bool IsExist(const std::string& id) const { return GetSkin(id) != nullptr; }
    /// The first skin with that id (body colours, then faces, then emotions), or null.
    const BaseSkinData* GetSkin(const std::string& id) const;
    /// The kind of the first list (body colours, faces, emotions) that has the id; None when none.
    SkinType GetSkinType(const std::string& id) const;
    /// The rarity's entry; when none is configured, one with an empty name and white.
    TypeRaritySkinInfo GetTypeRaritySkinInfo(TypeRaritySkin rarity) const;
    /// Authoring check: logs the first id that body colours and faces hold twice. True when none.
    bool Validate() const;
};

void from_json(const nlohmann::json& j, SkinsConfig& config);

/// The localization key of a skin's name: "Skin.<id>.Name".
inline std::string SkinNameKey(const std::string& id) { return "Skin." + id + ".Name"; }

}  // namespace Kerfuzz::Skins
