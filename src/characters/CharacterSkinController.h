#pragma once
// Dresses one part of a character (body or face): a skin is a rectangle of the part's atlas, handed
// to the shader as a scale-and-offset vector in the renderer's property block; an optional colour
// mask tints the part. Bots start with a random skin and tint.
#include <string>
#include <vector>

#include "characters/AtlasPacker.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "progression/SkinData.h"

namespace Engine {
class MeshRenderer;
}

namespace Kerfuzz::Character {

class CharacterSkinController : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(CharacterSkinController)

    int skinid = 0;
    /// Shared skin assets: every controller naming a skin holds the same one.
    std::vector<Skins::CharacterSkin*> skins;
    Engine::MeshRenderer* meshRenderer = nullptr;
    AtlasPacker* skinAtlas = nullptr;
    std::string shaderTextureParameterName = "_MainTex";
    std::string shaderUVParameterName = "_MainTex_ST";
    std::string shaderColorMaskParameterName = "_MaskColor";
    bool setRandom = true;
    bool randomColorMask = true;

    /// The shared skin asset of that name (its rectangle empty until an atlas fills it).
    static Skins::CharacterSkin* SkinAsset(const std::string& name);

    /// Writes (width, height, x, y) of the skin's rectangle as the UV vector.
    void SetSkin(const Skins::CharacterSkin& skin);
    /// Turns the colour-mask keyword on for the shared material and sets the colour for this renderer.
    void EnableColorMask(const glm::vec4& color);
    void DisableColorMask();
    /// Applies skins[skinid].
    void SetSk();

    void Awake() override;
    void Start() override;
    void Read(Engine::ComponentReader& r) override;
};

}  // namespace Kerfuzz::Character
