#pragma once
// A shader with its keywords and property values. Renderers share materials; what differs per
// renderer goes into its MaterialPropertyBlock.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/PropertySheet.h"
#include "engine/render/Shader.h"

namespace Engine {

class Material {
public:
    explicit Material(Shader* shader = nullptr);
    /// A copy with the same shader, keywords and values (a renderer's own material).
    Material(const Material& other);
    Material& operator=(const Material&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    Shader* shader() const { return shader_; }
    void SetShader(Shader* s);

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    /// Sorted and without duplicates.
    const std::vector<std::string>& shaderKeywords() const { return keywords_; }

    void SetFloat(int id, float v) { props_.SetFloat(id, v); Changed(); }
    void SetVector(int id, const glm::vec4& v) { props_.SetVector(id, v); Changed(); }
    void SetColor(int id, const glm::vec4& c) { SetVector(id, c); }
    void SetMatrix(int id, const glm::mat4& m) { props_.SetMatrix(id, m); Changed(); }
    void SetTexture(int id, Texture* t) { props_.SetTexture(id, t); Changed(); }
    void SetFloat(std::string_view n, float v) { SetFloat(Shader::PropertyToID(n), v); }
    void SetVector(std::string_view n, const glm::vec4& v) { SetVector(Shader::PropertyToID(n), v); }
    void SetColor(std::string_view n, const glm::vec4& c) { SetVector(Shader::PropertyToID(n), c); }
    void SetMatrix(std::string_view n, const glm::mat4& m) { SetMatrix(Shader::PropertyToID(n), m); }
    void SetTexture(std::string_view n, Texture* t) { SetTexture(Shader::PropertyToID(n), t); }

    float GetFloat(int id) const { return props_.GetFloat(id); }
    glm::vec4 GetVector(int id) const { return props_.GetVector(id); }
    glm::vec4 GetColor(int id) const { return props_.GetVector(id, glm::vec4(1.0f)); }
    Texture* GetTexture(int id) const { return props_.GetTexture(id); }
    bool HasProperty(int id) const { return props_.Has(id); }
    bool HasProperty(std::string_view n) const { return props_.Has(Shader::PropertyToID(n)); }

    /// Scale and offset of a texture, stored as the vector "<texture>_ST" = (scale.x, scale.y, offset.x, offset.y).
    void SetTextureScale(std::string_view texture, const glm::vec2& scale);
    void SetTextureOffset(std::string_view texture, const glm::vec2& offset);
    glm::vec2 GetTextureScale(std::string_view texture) const;
    glm::vec2 GetTextureOffset(std::string_view texture) const;

    const PropertySheet& properties() const { return props_; }
    /// The compiled form for the current shader and keywords (null without a shader).
    ShaderVariant* variant() const { return variant_; }
    /// Bumped by any change of shader, keyword or value.
    uint32_t version() const { return version_; }
    int renderQueue = 2000;

private:
    void Changed() { ++version_; }
    void RefreshVariant();
    glm::vec4 ST(std::string_view texture) const;

    std::string name_;
    Shader* shader_ = nullptr;
    std::vector<std::string> keywords_;
    PropertySheet props_;
    ShaderVariant* variant_ = nullptr;
    uint32_t version_ = 1;
};

/// Per-renderer values laid over a shared material (skin rectangles, tints, animation rows).
class MaterialPropertyBlock {
public:
    void SetFloat(int id, float v) { props_.SetFloat(id, v); }
    void SetVector(int id, const glm::vec4& v) { props_.SetVector(id, v); }
    void SetColor(int id, const glm::vec4& c) { props_.SetVector(id, c); }
    void SetMatrix(int id, const glm::mat4& m) { props_.SetMatrix(id, m); }
    void SetTexture(int id, Texture* t) { props_.SetTexture(id, t); }
    void SetFloat(std::string_view n, float v) { SetFloat(Shader::PropertyToID(n), v); }
    void SetVector(std::string_view n, const glm::vec4& v) { SetVector(Shader::PropertyToID(n), v); }
    void SetColor(std::string_view n, const glm::vec4& c) { SetVector(Shader::PropertyToID(n), c); }
    void SetTexture(std::string_view n, Texture* t) { SetTexture(Shader::PropertyToID(n), t); }

    /// Unset values read as zero.
    float GetFloat(int id) const { return props_.GetFloat(id); }
    glm::vec4 GetVector(int id) const { return props_.GetVector(id); }
    glm::vec4 GetColor(int id) const { return props_.GetVector(id); }
    float GetFloat(std::string_view n) const { return GetFloat(Shader::PropertyToID(n)); }
    glm::vec4 GetVector(std::string_view n) const { return GetVector(Shader::PropertyToID(n)); }
    Texture* GetTexture(int id) const { return props_.GetTexture(id); }
    bool Has(int id) const { return props_.Has(id); }

    bool isEmpty() const { return props_.empty(); }
    void Clear() { props_.Clear(); }
    const PropertySheet& properties() const { return props_; }

private:
    PropertySheet props_;
};

/// Materials by asset name: assets' materials/<name>.json, loaded once and shared.
///   {"shader": "Standard", "keywords": ["USE_COLOR_MASK"], "renderQueue": 2000,
///    "properties": {"_Color": [1, 0.5, 0.2, 1], "_Glossiness": 0.2, "_MainTex": "textures/belt.png"}}
/// A number is a float, 3 or 4 numbers a vector (alpha 1 when left out), 16 a matrix, a string a texture.
class Materials {
public:
    /// "Default" is the white Standard material. Others missing or malformed log an error and give null.
    static std::shared_ptr<Material> Get(std::string_view name);
    static void Add(std::string name, std::shared_ptr<Material> material);
    static void Clear();
};

}  // namespace Engine
