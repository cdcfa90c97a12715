/*
 * Keeps a material's shader, keywords and values together with the shader variant they select, and
 * loads shared materials from JSON. Setters bump the version, and those that alter the shader or
 * the keywords also look the variant up again. Materials::Get asks the cache first; on a miss
 * LoadMaterial parses the file, builds the material through the same setters and hands each
 * property to ReadProperty. A missing file, bad JSON or an unknown shader fails the whole load,
 * while a bad keyword list or property leaves the rest in place.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/Json.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Texture.h"

namespace Engine {

Material::Material(Shader* shader) : shader_(shader) { RefreshVariant(); }

// The version is not copied and starts again at 1, and the variant is looked up afresh. Copying
// "Belt" gives "Belt (Instance)", and copying that adds the suffix once more.
Material::Material(const Material& other)
    : renderQueue(other.renderQueue),
      name_(other.name_ + " (Instance)"),
      shader_(other.shader_),
      keywords_(other.keywords_),
      props_(other.props_) {
    RefreshVariant();
}

void Material::SetShader(Shader* s) {
    shader_ = s;
    Changed();
    RefreshVariant();
}

void Material::EnableKeyword(std::string_view keyword) {
    // Inserting at the lower bound keeps the list sorted, which the binary searches here rely on.
    // It also gives Shader::Variant the same list whatever order the keywords were enabled in.
    auto it = std::lower_bound(keywords_.begin(), keywords_.end(), keyword);
    // Enabling a keyword twice leaves the version alone, so nothing looks changed.
    if (it != keywords_.end() && *it == keyword) return;
    keywords_.insert(it, std::string(keyword));
    Changed();
    RefreshVariant();
}

void Material::DisableKeyword(std::string_view keyword) {
    auto it = std::lower_bound(keywords_.begin(), keywords_.end(), keyword);
    if (it == keywords_.end() || *it != keyword) return;
    keywords_.erase(it);
    Changed();
    RefreshVariant();
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::binary_search(keywords_.begin(), keywords_.end(), keyword);
}

void Material::RefreshVariant() { variant_ = shader_ ? shader_->Variant(keywords_) : nullptr; }

glm::vec4 Material::ST(std::string_view texture) const {
    // A texture without a stored vector reads as scale 1 and offset 0.
    return props_.GetVector(Shader::PropertyToID(std::string(texture) + "_ST"), glm::vec4(1, 1, 0, 0));
}

void Material::SetTextureScale(std::string_view texture, const glm::vec2& scale) {
    // Scale and offset share one vector, so the other half is read first and written back. Setting
    // scale (2, 2) on a fresh "_MainTex" stores (2, 2, 0, 0) under "_MainTex_ST".
    const glm::vec4 st = ST(texture);
    SetVector(std::string(texture) + "_ST", glm::vec4(scale, st.z, st.w));
}

void Material::SetTextureOffset(std::string_view texture, const glm::vec2& offset) {
    const glm::vec4 st = ST(texture);
    SetVector(std::string(texture) + "_ST", glm::vec4(st.x, st.y, offset));
}

glm::vec2 Material::GetTextureScale(std::string_view texture) const {
    const glm::vec4 st = ST(texture);
    return {st.x, st.y};
}

glm::vec2 Material::GetTextureOffset(std::string_view texture) const {
    const glm::vec4 st = ST(texture);
    return {st.z, st.w};
}

namespace {
std::unordered_map<std::string, std::shared_ptr<Material>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<Material>> c;
    return c;
}

// The JSON type alone picks the kind of property. False means nothing was stored; LoadMaterial
// ignores it and goes on with the next key.
bool ReadProperty(Material& m, const std::string& file, const std::string& key, const nlohmann::json& v) {
    const int id = Shader::PropertyToID(key);
    if (v.is_number()) {
        float value = 0;
        std::string error;
        if (!JsonDetail::ReadChecked(v, value, error)) {
            Log::Error("{0}: property '{1}' {2}", file, key, error);
            return false;
        }
        m.SetFloat(id, value);
        return true;
    }
    if (v.is_string()) {
        Texture* t = Textures::Get(v.get<std::string>());
        if (t) m.SetTexture(id, t);
        return t != nullptr;
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4 || v.size() == 16)) {
        std::vector<float> values;
        std::string error;
        if (!JsonDetail::ReadChecked(v, values, error)) {
            Log::Error("{0}: property '{1}' {2}", file, key, error);
            return false;
        }
        if (values.size() == 16) {
            glm::mat4 mat;
            // The 16 numbers are taken column by column, as glm stores them: a translation sits in
            // values 12, 13 and 14.
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) mat[c][r] = values[static_cast<size_t>(c * 4 + r)];
            m.SetMatrix(id, mat);
        } else {
            m.SetVector(id, {values[0], values[1], values[2], values.size() == 4 ? values[3] : 1.0f});
        }
        return true;
    }
    Log::Error("{0}: property '{1}' must be a number, 3, 4 or 16 numbers, or a texture name", file, key);
    return false;
}

std::shared_ptr<Material> LoadMaterial(const std::string& name) {
    const std::string file = "materials/" + name + ".json";
    std::string text;
    // The name check comes first, so a rejected name never reaches the file read.
    if (!RenderAssets::IsSafeName(name) || !RenderAssets::ReadText(file, text)) {
        Log::Error("Material '{0}' not found", name);
        return nullptr;
    }
    nlohmann::json j;
    if (!ParseJson(text, j, file)) return nullptr;
    if (!j.is_object()) {
        Log::Error("{0}: a material must be one JSON object", file);
        return nullptr;
    }
    std::string shaderName = "Standard";
    ReadField(j, "shader", shaderName, file);
    Shader* shader = Shader::Find(shaderName);
    if (!shader) return nullptr;
    auto m = std::make_shared<Material>(shader);
    m->SetName(name);
    std::vector<std::string> keywords;
    if (auto it = j.find("keywords"); it != j.end()) {
        std::string error;
        if (JsonDetail::ReadChecked(*it, keywords, error))
            for (const auto& k : keywords) m->EnableKeyword(k);
        else
            Log::Error("{0}: field \"keywords\" {1}", file, error);
    }
    ReadField(j, "renderQueue", m->renderQueue, file);
    if (auto it = j.find("properties"); it != j.end()) {
        if (it->is_object())
            for (const auto& [key, value] : it->items()) ReadProperty(*m, file, key, value);
        else
            Log::Error("{0}: field \"properties\" should be an object, found {1}", file, it->type_name());
    }
    return m;
}
}  // namespace

std::shared_ptr<Material> Materials::Get(std::string_view name) {
    auto& cache = Cache();
    const std::string key(name);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::shared_ptr<Material> m;
    // The built-in default is made only when the assets hold no Default.json; otherwise that file
    // is loaded like any other.
    if (key == "Default" && RenderAssets::Resolve("materials/Default.json").empty()) {
        m = std::make_shared<Material>(Shader::Find("Standard"));
        m->SetName("Default");
    } else {
        m = LoadMaterial(key);
    }
    // A failed load is cached as null too, so the same name isn't read and logged again until Add
    // or Clear changes the entry.
    cache[key] = m;
    return m;
}

// The material must not be null. An existing entry of that name is replaced, but those holding the
// old material keep it.
void Materials::Add(std::string name, std::shared_ptr<Material> material) {
    material->SetName(name);
    Cache()[std::move(name)] = std::move(material);
}

void Materials::Clear() { Cache().clear(); }

}  // namespace Engine
