/*
 * Looks skins up by id through linear scans of the catalogue's lists and fills those lists from
 * JSON. GetSkin and GetSkinType try body colours, then faces, then emotions, so a skin and its
 * kind come from the same entry. The JSON readers nest: the config's reader takes whole lists, and
 * the overloads for single records read their elements.
 */
#include "progression/SkinsConfig.h"

#include <nlohmann/json.hpp>

#include "engine/core/JsonMath.h"
#include "engine/core/Log.h"
#include "engine/io/JsonFields.h"

namespace Kerfuzz::Skins {
namespace {

// The pointer leads into the list itself, so it holds only while that vector isn't changed or
// destroyed. Among equal ids the first entry wins.
template <class Skin>
const Skin* FindIn(const std::vector<Skin>& skins, const std::string& id) {
    for (const auto& skin : skins)
        if (skin.IdSkin == id) return &skin;
    return nullptr;
}

void ReadBase(const nlohmann::json& j, BaseSkinData& skin) {
    Engine::JsonReadField(j, "IdSkin", skin.IdSkin);
    Engine::JsonReadField(j, "PreviewImage", skin.PreviewImage);
    Engine::JsonReadField(j, "RaritySkin", skin.RaritySkin);
}

}  // namespace

const BaseSkinData* SkinsConfig::GetSkin(const std::string& id) const {
    if (const auto* skin = FindIn(BodyColorSkins, id)) return skin;
    if (const auto* skin = FindIn(FaceSkins, id)) return skin;
    return FindIn(EmotionSkins, id);
}

SkinType SkinsConfig::GetSkinType(const std::string& id) const {
    if (FindIn(BodyColorSkins, id)) return SkinType::BaseColor;
    if (FindIn(FaceSkins, id)) return SkinType::Face;
    if (FindIn(EmotionSkins, id)) return SkinType::Emotion;
    return SkinType::None;
}

// Returns a copy, so the fallback can be built on the spot and still carries the rarity that was
// asked for.
TypeRaritySkinInfo SkinsConfig::GetTypeRaritySkinInfo(TypeRaritySkin rarity) const {
    for (const auto& info : TypeRaritySkinInfos)
        if (info.TypeRaritySkin == rarity) return info;
    return TypeRaritySkinInfo{rarity, "", glm::vec4(1.0f)};
}

bool SkinsConfig::Validate() const {
    std::vector<const SkinData*> all;
    for (const auto* list : {&BodyColorSkins, &FaceSkins})
        for (const auto& skin : *list) all.push_back(&skin);
    // Each skin is counted against the whole list, itself included, so 1 means unique: ids A and B
    // in body colours and A in faces give A a count of 2.
    for (const SkinData* skin : all) {
        int count = 0;
        for (const SkinData* other : all) count += other->IdSkin == skin->IdSkin;
        if (count >= 2) {
            Engine::Log::Error("Skin {0} is always exist!!!", skin->IdSkin);
            return false;
        }
    }
    return true;
}

// nlohmann finds these overloads through the argument's namespace, so they have to stay in
// Kerfuzz::Skins beside their types.
void from_json(const nlohmann::json& j, CharacterSkin& skin) {
    Engine::JsonReadField(j, "Name", skin.Name);
    Engine::JsonReadField(j, "skinRect", skin.skinRect);
}

void from_json(const nlohmann::json& j, SkinData& skin) {
    ReadBase(j, skin);
    Engine::JsonReadField(j, "CharacterSkin", skin.CharacterSkin);
}

void from_json(const nlohmann::json& j, EmotionSkinData& skin) {
    ReadBase(j, skin);
    Engine::JsonReadField(j, "EmotionBodyAnim", skin.EmotionBodyAnim);
    Engine::JsonReadField(j, "EmotionFaceAnim", skin.EmotionFaceAnim);
}

void from_json(const nlohmann::json& j, TypeRaritySkinInfo& info) {
    Engine::JsonReadField(j, "TypeRaritySkin", info.TypeRaritySkin);
    Engine::JsonReadField(j, "Name", info.Name);
    Engine::JsonReadField(j, "Color", info.Color);
}

void from_json(const nlohmann::json& j, SkinsConfig& config) {
    Engine::JsonReadField(j, "BodyColorSkins", config.BodyColorSkins);
    Engine::JsonReadField(j, "FaceSkins", config.FaceSkins);
    Engine::JsonReadField(j, "EmotionSkins", config.EmotionSkins);
    Engine::JsonReadField(j, "TypeRaritySkinInfos", config.TypeRaritySkinInfos);
}

}  // namespace Kerfuzz::Skins
