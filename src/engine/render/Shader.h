#pragma once
// A shader program in one GLSL text with VERTEX and FRAGMENT sections. Keywords become #defines and
// pick a variant. Declarations in the text:
//   #pragma instanced vec4 _Color 1 1 1 1   a per-instance property with its default; the vertex
//                                           stage reads it by name (pass it on to the fragment stage
//                                           yourself); values come from each renderer's property block
//                                           or its material, so renderers that differ only in these
//                                           draw in one instanced call
//   #pragma property float _Blend 0.2       the default of an ordinary uniform
// Uniforms named like properties are set from the property block, the material, the globals, then
// the default, in that order.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/PropertySheet.h"

namespace Engine {

class Shader;

struct InstancedProperty {
    int id;
    PropertyType type;  ///< Float or Vector
    int slot;           ///< vec4 index in the instance record, after the 4 of the object matrix
    glm::vec4 defaultValue{0.0f};
};

/// One compiled form of a shader: its sorted keyword set. The backend keeps the GPU side.
struct ShaderVariant {
    Shader* shader = nullptr;
    std::vector<std::string> keywords;
    std::string key;  ///< keywords joined, for logs
    mutable std::shared_ptr<void> gpu;  ///< the backend's compiled programs
};

class Shader {
public:
    Shader(std::string name, std::string source);

    /// Built-in ("Standard", "Unlit") or assets' shaders/<name>.glsl; null with an error when missing.
    static Shader* Find(std::string_view name);
    static void Add(std::unique_ptr<Shader> shader);

    static int PropertyToID(std::string_view name) { return ShaderPropertyIds::Get(name); }
    /// Values every shader sees unless its material or property block sets them ("_GTime").
    static PropertySheet& Globals();
    static void SetGlobalFloat(int id, float v) { Globals().SetFloat(id, v); }
    static void SetGlobalFloat(std::string_view name, float v) { SetGlobalFloat(PropertyToID(name), v); }
    static void SetGlobalVector(int id, const glm::vec4& v) { Globals().SetVector(id, v); }
    static void SetGlobalTexture(int id, Texture* t) { Globals().SetTexture(id, t); }
    static float GetGlobalFloat(int id) { return Globals().GetFloat(id); }
    static glm::vec4 GetGlobalVector(int id) { return Globals().GetVector(id); }

    const std::string& name() const { return name_; }
    const std::string& source() const { return source_; }
    const std::vector<InstancedProperty>& instancedProperties() const { return instanced_; }
    const InstancedProperty* FindInstanced(int id) const;
    /// Declared default of a property (instanced or not), or null.
    const glm::vec4* DefaultOf(int id) const;
    /// vec4s per instance record: the object-to-world matrix, then one per instanced property.
    int instanceStride() const { return 4 + static_cast<int>(instanced_.size()); }

    /// The variant for a sorted, duplicate-free keyword list (created on first use).
    ShaderVariant* Variant(const std::vector<std::string>& keywords);

private:
    std::string name_;
    std::string source_;
    std::vector<InstancedProperty> instanced_;
    std::vector<std::pair<int, glm::vec4>> defaults_;
    std::unordered_map<std::string, std::unique_ptr<ShaderVariant>> variants_;
};

}  // namespace Engine
