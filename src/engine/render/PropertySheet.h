#pragma once
// Named shader values (floats, vectors, matrices, textures) keyed by interned property ids.
// Materials, per-renderer property blocks and the global table all store their values this way.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Texture;

enum class PropertyType : uint8_t { Float, Vector, Matrix, Texture };

/// Interned property names: the same text always gives the same small integer.
class ShaderPropertyIds {
public:
    static int Get(std::string_view name);
    static const std::string& Name(int id);
};

struct PropertyValue {
    int id = -1;
    PropertyType type = PropertyType::Float;
    glm::mat4 data{0.0f};  ///< a float in [0][0], a vector in column 0, a matrix whole
    Texture* texture = nullptr;

    float AsFloat() const { return data[0][0]; }
    glm::vec4 AsVector() const { return data[0]; }
};

class PropertySheet {
public:
    void SetFloat(int id, float v);
    void SetVector(int id, const glm::vec4& v);
    void SetMatrix(int id, const glm::mat4& m);
    void SetTexture(int id, Texture* t);

    /// Null when the property was never set.
    const PropertyValue* Find(int id) const;
    bool Has(int id) const { return Find(id) != nullptr; }
    float GetFloat(int id, float fallback = 0.0f) const;
    glm::vec4 GetVector(int id, const glm::vec4& fallback = glm::vec4(0.0f)) const;
    glm::mat4 GetMatrix(int id, const glm::mat4& fallback = glm::mat4(1.0f)) const;
    Texture* GetTexture(int id) const;

    bool Remove(int id);
    void Clear();
    bool empty() const { return values_.empty(); }
    const std::vector<PropertyValue>& values() const { return values_; }
    /// Bumped by every change, so caches built from the sheet know when to rebuild.
    uint32_t version() const { return version_; }

    bool operator==(const PropertySheet& other) const;

private:
    PropertyValue& Slot(int id, PropertyType type);
    std::vector<PropertyValue> values_;
    uint32_t version_ = 0;
};

}  // namespace Engine
