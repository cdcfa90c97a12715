#include "engine/render/Shader.h"

#include <sstream>

#include "engine/core/Log.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/RenderAssets.h"

namespace Engine {

namespace {
std::unordered_map<std::string, std::unique_ptr<Shader>>& Registry() {
    static std::unordered_map<std::string, std::unique_ptr<Shader>> r;
    return r;
}
}  // namespace

Shader::Shader(std::string name, std::string source) : name_(std::move(name)), source_(std::move(source)) {
    std::istringstream lines(source_);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string hash, pragma, type, prop;
        words >> hash;
        if (hash != "#pragma") continue;
        words >> pragma >> type >> prop;
        if (pragma != "instanced" && pragma != "property") continue;
        if ((type != "vec4" && type != "float") || prop.empty()) {
            Log::Error("Shader {0}: bad property declaration '{1}'", name_, line);
            continue;
        }
        glm::vec4 value(0.0f);
        // Missing numbers stay zero: "float _Blend 0.2" gives (0.2, 0, 0, 0).
        for (int i = 0; i < 4 && (words >> value[i]); ++i) {
        }
        const int id = PropertyToID(prop);
        defaults_.emplace_back(id, value);
        if (pragma == "instanced") {
            const PropertyType t = type == "vec4" ? PropertyType::Vector : PropertyType::Float;
            // The slot is taken from the count before this push, so declaration order fixes the
            // record layout: the first instanced property gets slot 4, the second 5.
            instanced_.push_back({id, t, 4 + static_cast<int>(instanced_.size()), value});
        }
    }
}

Shader* Shader::Find(std::string_view name) {
    auto& reg = Registry();
    const std::string key(name);
    if (auto it = reg.find(key); it != reg.end()) return it->second.get();
    std::string source;
    if (const char* builtin = BuiltinShaders::Source(name)) {
        source = builtin;
    } else {
        // A failed lookup is not stored, so the next call tries the file again.
        if (!RenderAssets::ReadText("shaders/" + key + ".glsl", source)) {
            Log::Error("Shader '{0}' not found", name);
            return nullptr;
        }
    }
    auto shader = std::make_unique<Shader>(key, std::move(source));
    Shader* raw = shader.get();
    reg[key] = std::move(shader);
    return raw;
}

void Shader::Add(std::unique_ptr<Shader> shader) {
    const std::string key = shader->name();
    // Replacing a shader of the same name destroys the old one with its variants, leaving earlier
    // pointers to them dangling.
    Registry()[key] = std::move(shader);
}

PropertySheet& Shader::Globals() {
    static PropertySheet globals;
    return globals;
}

const InstancedProperty* Shader::FindInstanced(int id) const {
    for (const auto& p : instanced_)
        if (p.id == id) return &p;
    return nullptr;
}

const glm::vec4* Shader::DefaultOf(int id) const {
    for (const auto& [pid, value] : defaults_)
        if (pid == id) return &value;
    return nullptr;
}

ShaderVariant* Shader::Variant(const std::vector<std::string>& keywords) {
    std::string key;
    // {"A", "B"} gives the key "A B", while {"B", "A"} would make a second variant, hence the
    // sorted input.
    for (const auto& k : keywords) key += (key.empty() ? "" : " ") + k;
    auto& slot = variants_[key];
    if (!slot) {
        slot = std::make_unique<ShaderVariant>();
        slot->shader = this;
        slot->keywords = keywords;
        slot->key = key;
    }
    return slot.get();
}

}  // namespace Engine
