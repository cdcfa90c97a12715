#pragma once
// Skin kinds, rarities and the catalogue's skin records.
#include <cstdint>
#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace Kerfuzz::Skins {

enum class SkinType : int32_t { None = 0, BaseColor = 1, Face = 2, Emotion = 3 };

enum class TypeRaritySkin : int32_t { None = 0, Common = 1, Rare = 2, Epic = 3, Legendary = 4 };

/// A rectangle of a skin atlas that dresses one part of a character.
struct CharacterSkin {
    /// Name of the rectangle in the atlas.
    std::string Name;
    /// x, y, width, height in normalised texture coordinates.
    glm::vec4 skinRect{0.0f};
};

class BaseSkinData {
public:
    virtual ~BaseSkinData() = default;

    /// Unique across the catalogue's three lists.
    std::string IdSkin;
    /// Picture for lists and windows (asset name).
    std::string PreviewImage;
    TypeRaritySkin RaritySkin = TypeRaritySkin::None;

    /// Orders skins by rarity, lower first (0 for the same rarity); -1 against no skin.
    int CompareTo(const BaseSkinData* other) const {
        if (!other) return -1;
        const auto a = static_cast<int32_t>(RaritySkin), b = static_cast<int32_t>(other->RaritySkin);
        return a < b ? -1 : (a > b ? 1 : 0);
    }
};

/// Body colours and faces.
class SkinData : public BaseSkinData {
public:
    Skins::CharacterSkin CharacterSkin;
};

/// An emotion: a body and a face animation played together (animation asset names).
class EmotionSkinData : public BaseSkinData {
public:
    std::string EmotionBodyAnim;
    std::string EmotionFaceAnim;
};

struct TypeRaritySkinInfo {
    Skins::TypeRaritySkin TypeRaritySkin = Skins::TypeRaritySkin::None;
    /// Localization key of the rarity's name.
    std::string Name;
    /// RGBA.
    glm::vec4 Color{1.0f};
};

void from_json(const nlohmann::json& j, CharacterSkin& skin);
void from_json(const nlohmann::json& j, SkinData& skin);
void from_json(const nlohmann::json& j, EmotionSkinData& skin);
void from_json(const nlohmann::json& j, TypeRaritySkinInfo& info);

}  // namespace Kerfuzz::Skins
