/*
 * Stores shader values in a small unsorted list searched by integer id, with a process-wide table
 * turning names into those ids. The setters go through Slot, which finds or adds the entry and
 * raises the version; the getters go through Find and return a fallback when the id is absent. An
 * id appears at most once in a sheet, and both lookup and comparison rely on that.
 */
#include "engine/render/PropertySheet.h"

#include <algorithm>
#include <unordered_map>

namespace Engine {

namespace {
struct IdTable {
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};
IdTable& Table() {
    static IdTable t;
    return t;
}
}  // namespace

int ShaderPropertyIds::Get(std::string_view name) {
    auto& t = Table();
    auto it = t.ids.find(std::string(name));
    if (it != t.ids.end()) return it->second;
    // The id is the name's index in `names`, so it must be taken before the name is appended.
    // Entries are never removed, which keeps ids valid for the whole run.
    const int id = static_cast<int>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(t.names.back(), id);
    return id;
}

const std::string& ShaderPropertyIds::Name(int id) {
    static const std::string unknown = "<unknown>";
    auto& t = Table();
    if (id < 0 || id >= static_cast<int>(t.names.size())) return unknown;
    return t.names[static_cast<size_t>(id)];
}

// The reference points into values_, so it must be used before another value is added. The version
// rises even if the caller then writes the value already there.
PropertyValue& PropertySheet::Slot(int id, PropertyType type) {
    ++version_;
    for (auto& v : values_)
        if (v.id == id) {
            v.type = type;
            return v;
        }
    values_.push_back(PropertyValue{id, type, glm::mat4(0.0f), nullptr});
    return values_.back();
}

void PropertySheet::SetFloat(int id, float v) { Slot(id, PropertyType::Float).data[0][0] = v; }
void PropertySheet::SetVector(int id, const glm::vec4& v) { Slot(id, PropertyType::Vector).data[0] = v; }
void PropertySheet::SetMatrix(int id, const glm::mat4& m) { Slot(id, PropertyType::Matrix).data = m; }
void PropertySheet::SetTexture(int id, Texture* t) { Slot(id, PropertyType::Texture).texture = t; }

const PropertyValue* PropertySheet::Find(int id) const {
    for (const auto& v : values_)
        if (v.id == id) return &v;
    return nullptr;
}

// The fallback covers a missing id, not a different type: on a stored vector this returns its x.
float PropertySheet::GetFloat(int id, float fallback) const {
    const PropertyValue* v = Find(id);
    return v ? v->AsFloat() : fallback;
}

glm::vec4 PropertySheet::GetVector(int id, const glm::vec4& fallback) const {
    const PropertyValue* v = Find(id);
    return v ? v->AsVector() : fallback;
}

glm::mat4 PropertySheet::GetMatrix(int id, const glm::mat4& fallback) const {
    const PropertyValue* v = Find(id);
    return v ? v->data : fallback;
}

Texture* PropertySheet::GetTexture(int id) const {
    const PropertyValue* v = Find(id);
    return v ? v->texture : nullptr;
}

bool PropertySheet::Remove(int id) {
    auto it = std::find_if(values_.begin(), values_.end(), [id](const PropertyValue& v) { return v.id == id; });
    if (it == values_.end()) return false;
    values_.erase(it);
    ++version_;
    return true;
}

void PropertySheet::Clear() {
    // Clearing an empty sheet leaves the version alone, so caches built from it stay valid.
    if (values_.empty()) return;
    values_.clear();
    ++version_;
}

// Order doesn't matter: with equal sizes and unique ids, finding each value in the other sheet is
// enough. Numbers are compared exactly, and textures by address.
bool PropertySheet::operator==(const PropertySheet& other) const {
    if (values_.size() != other.values_.size()) return false;
    for (const auto& v : values_) {
        const PropertyValue* o = other.Find(v.id);
        if (!o || o->type != v.type || o->texture != v.texture || o->data != v.data) return false;
    }
    return true;
}

}  // namespace Engine
