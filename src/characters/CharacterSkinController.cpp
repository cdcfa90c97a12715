/*
 * Shows one rectangle of a shared atlas texture on a mesh and can tint it through a colour mask.
 * Read collects the atlas and the skin assets, Awake finds the renderer, and Start fills in the
 * rectangles before it picks a random skin or colour. The texture and the mask keyword are set on
 * the shared material, while the rectangle and the mask colour go into the renderer's own property
 * block.
 */
#include "characters/CharacterSkinController.h"

#include <cmath>
#include <map>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/MeshRenderer.h"

namespace Kerfuzz::Character {

KERFUZZ_COMPONENT(CharacterSkinController);

namespace {
constexpr const char* kColorMaskKeyword = "USE_COLOR_MASK";

// Picks one of six hue sectors and adds v - c to each channel. For h 0.25, s 0.5, v 0.8: c is 0.4,
// hp 1.5 and x 0.2, so the second sector gives (0.2, 0.4, 0) and the result is (0.6, 0.8, 0.4). A
// hue of 1 wraps round to 0.
glm::vec4 HsvToRgb(float h, float s, float v) {
    const float c = v * s;
    const float hp = std::fmod(h * 6.0f, 6.0f);
    const float x = c * (1.0f - std::abs(std::fmod(hp, 2.0f) - 1.0f));
    glm::vec3 rgb(0.0f);
    if (hp < 1) rgb = {c, x, 0};
    else if (hp < 2) rgb = {x, c, 0};
    else if (hp < 3) rgb = {0, c, x};
    else if (hp < 4) rgb = {0, x, c};
    else if (hp < 5) rgb = {x, 0, c};
    else rgb = {c, 0, x};
    return {rgb + glm::vec3(v - c), 1.0f};
}
}  // namespace

// Returns the same object for the same name, creating it on first use with only the name set;
// Start fills in its rectangle later. The map owns the assets until the program ends, so callers
// may keep the pointer but must not delete it.
Skins::CharacterSkin* CharacterSkinController::SkinAsset(const std::string& name) {
    static std::map<std::string, std::unique_ptr<Skins::CharacterSkin>> assets;
    auto& slot = assets[name];
    if (!slot) {
        slot = std::make_unique<Skins::CharacterSkin>();
        slot->Name = name;
    }
    return slot.get();
}

void CharacterSkinController::SetSkin(const Skins::CharacterSkin& skin) {
    if (!meshRenderer) return;
    Engine::MaterialPropertyBlock block;
    // Starts from the current block so that values set earlier, such as the mask colour, survive
    // the write below.
    meshRenderer->GetPropertyBlock(block);
    const glm::vec4& r = skin.skinRect;  // x, y, width, height
    // The size goes first and the offset second: a rectangle of x 0.5, y 0.25, width 0.2, height
    // 0.1 is passed as (0.2, 0.1, 0.5, 0.25).
    block.SetVector(shaderUVParameterName, {r.z, r.w, r.x, r.y});
    meshRenderer->SetPropertyBlock(block);
}

void CharacterSkinController::EnableColorMask(const glm::vec4& color) {
    if (!meshRenderer || !meshRenderer->sharedMaterial()) return;
    meshRenderer->sharedMaterial()->EnableKeyword(kColorMaskKeyword);
    Engine::MaterialPropertyBlock block;
    meshRenderer->GetPropertyBlock(block);
    block.SetColor(shaderColorMaskParameterName, color);
    meshRenderer->SetPropertyBlock(block);
}

void CharacterSkinController::DisableColorMask() {
    if (!meshRenderer || !meshRenderer->sharedMaterial()) return;
    meshRenderer->sharedMaterial()->DisableKeyword(kColorMaskKeyword);
}

void CharacterSkinController::SetSk() {
    if (skinid < 0 || skinid >= static_cast<int>(skins.size())) {
        Engine::Log::Error("{0}: skin {1} is out of the list of {2}", gameObject().Path(), skinid, skins.size());
        return;
    }
    SetSkin(*skins[static_cast<size_t>(skinid)]);
}

void CharacterSkinController::Awake() {
    // Found here rather than at start: the player's controller dresses its parts when it starts, which
    // may come first.
    if (!meshRenderer) meshRenderer = GetComponent<Engine::MeshRenderer>();
    if (!meshRenderer) Engine::Log::Error("CharacterSkinController on {0} has no renderer", gameObject().Path());
}

void CharacterSkinController::Start() {
    if (!meshRenderer) return;
    // The skin assets are shared, so the first controller to start fills them in for all.
    if (!skins.empty() && skins.front()->skinRect.z == 0 && skinAtlas) {
        if (meshRenderer->sharedMaterial()) meshRenderer->sharedMaterial()->SetTexture(shaderTextureParameterName, skinAtlas->Atlas());
        // Rectangles and skins are paired by position, so the skin list must follow the atlas
        // order. The shorter list sets the limit: with 5 rectangles and 3 skins, the last 2
        // rectangles go unused.
        for (size_t i = 0; i < skinAtlas->rects.size() && i < skins.size(); ++i) skins[i]->skinRect = skinAtlas->rects[i];
    }
    // Has to come after the rectangles are filled in, or the chosen skin could still have zero
    // width. Without setRandom no skin is applied here.
    if (setRandom && !skins.empty()) SetSkin(*skins[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(skins.size())))]);
    if (randomColorMask) {
        const float h = Engine::Random::Value(), s = Engine::Random::Value(), v = Engine::Random::Value();
        EnableColorMask(HsvToRgb(h, s, v));
    } else {
        DisableColorMask();
    }
}

void CharacterSkinController::Read(Engine::ComponentReader& r) {
    r.Field("skinid", skinid);
    std::string atlasName;
    if (r.Field("skinAtlas", atlasName)) {
        // The atlas is read before the skin list because its names are the fallback for that list.
        skinAtlas = AtlasPacker::Load(atlasName);
        if (!skinAtlas) r.FieldError("skinAtlas", "no atlas named '" + atlasName + "'");
    }
    std::vector<std::string> names;
    if (!r.Field("skins", names) && skinAtlas) names = skinAtlas->names;  // by default one skin per atlas rectangle
    // Reading again replaces the list instead of adding to it; the assets themselves stay in the
    // shared map.
    skins.clear();
    for (const auto& n : names) skins.push_back(SkinAsset(n));
    r.Ref("meshRenderer", meshRenderer);
    r.Field("shaderTextureParameterName", shaderTextureParameterName);
    r.Field("shaderUVParameterName", shaderUVParameterName);
    r.Field("shaderColorMaskParameterName", shaderColorMaskParameterName);
    r.Field("setRandom", setRandom);
    r.Field("randomColorMask", randomColorMask);
}

}  // namespace Kerfuzz::Character
