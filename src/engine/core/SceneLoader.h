#pragma once
// Builds objects from scene or prefab data, resolves references between them by path,
// injects the components and brings the objects to life.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/JsonMath.h"
#include "engine/core/Log.h"
#include "engine/io/Json.h"

namespace Engine {

class Scene;

/// A template object from assets/prefabs/<name>.json, instantiated with Instantiate().
struct Prefab {
    std::string name;
    std::shared_ptr<const nlohmann::json> data;
    bool valid() const { return static_cast<bool>(data); }
    /// Loads (once, cached) the prefab of that name; invalid with an error logged when missing or malformed.
    static Prefab Load(const std::string& name);
    /// Prefab data given directly (tests); wins over files until ClearCache.
    static void Register(const std::string& name, nlohmann::json data);
    /// Forgets every loaded prefab (tests, and a reload of the assets).
    static void ClearCache();
};

/// Copies a prefab into `scene` (the active scene when null) under `parent`; null when the prefab is invalid.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr, Scene* scene = nullptr);
GameObject* Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);
/// Copies an object built from data (its own description, so runtime changes are not copied).
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
void Destroy(GameObject& go, float delay = 0);
void Destroy(Component& c, float delay = 0);
void DontDestroyOnLoad(GameObject& go);

class LoadContext;

class ComponentReader {
public:
    ComponentReader(LoadContext& ctx, GameObject& go, Component& c, const nlohmann::json& fields)
        : ctx_(ctx), go_(go), c_(c), fields_(fields) {}

    const nlohmann::json& fields() const { return fields_; }
    GameObject& object() const { return go_; }
    bool Has(const char* name) const { return fields_.contains(name); }

    /// Reads a plain field; absent keeps the default, a wrong type logs an error naming file, object and field.
    template <class T>
    bool Field(const char* name, T& out) {
        auto it = fields_.find(name);
        if (it == fields_.end()) return false;
        // Checked the way every data file is (type and range, no silent truncation, lists element
        // by element); enumerations are stored as their integer.
        std::string error;
        if (!JsonDetail::ReadChecked(*it, out, error)) {
            FieldError(name, error);
            return false;
        }
        return true;
    }

    /// A reference to another object (or one of its components) by path; resolved once every object exists.
    template <class T>
    void Ref(const char* name, T*& out, bool required = false) {
        std::string path;
        if (!ReadPath(name, path, required)) return;
        DeferPick(out, path, name);
    }
    /// A reference written inside a record of a field (a list of records, each naming objects): `value`
    /// is the path; `name` names the field in errors. `out` must stay where it is until the load ends.
    template <class T>
    void RefValue(const nlohmann::json& value, const char* name, T*& out) {
        if (value.is_null()) return;
        if (!value.is_string()) {
            FieldError(name, "expected an object path");
            return;
        }
        DeferPick(out, value.template get<std::string>(), name);
    }
    template <class T>
    void RefList(const char* name, std::vector<T*>& out) {
        auto it = fields_.find(name);
        if (it == fields_.end()) return;
        if (!it->is_array()) {
            FieldError(name, "expected a list of object paths");
            return;
        }
        out.assign(it->size(), nullptr);
        for (size_t i = 0; i < it->size(); ++i) {
            if (!(*it)[i].is_string()) {
                FieldError(name, "expected a list of object paths");
                continue;
            }
            DeferPick(out[i], (*it)[i].template get<std::string>(), name);
        }
    }
    /// A template object field: the name of a prefab asset.
    bool PrefabField(const char* name, Prefab& out);
    void FieldError(const char* field, std::string_view what) const;

private:
    // References resolve after this reader is gone: the deferred call keeps only what outlives it.
    template <class T>
    void DeferPick(T*& out, const std::string& path, const char* field) {
        Defer([ctx = &ctx_, go = &go_, c = &c_, &out, path, n = std::string(field)](GameObject* target) {
                  out = Pick<T>(*ctx, *go, *c, target, n, path);
              },
              path, field);
    }
    template <class T>
    static T* Pick(LoadContext& ctx, GameObject& go, Component& c, GameObject* target, const std::string& field,
                   const std::string& path) {
        if (!target) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) {
            return target;
        } else if constexpr (std::is_same_v<T, Transform>) {
            return &target->transform();
        } else {
            T* found = target->GetComponent<T>();
            if (!found)
                ComponentReader(ctx, go, c, nlohmann::json::object())
                    .FieldError(field.c_str(), "object '" + path + "' has no component of the expected type");
            return found;
        }
    }
    bool ReadPath(const char* name, std::string& path, bool required);
    void Defer(std::function<void(GameObject*)> assign, const std::string& path, const char* field);

    LoadContext& ctx_;
    GameObject& go_;
    Component& c_;
    const nlohmann::json& fields_;
};

/// Builds one unit (a scene or a prefab instance). Used by SceneManager and Instantiate.
class SceneBuilder {
public:
    /// Builds the objects of `objects` (a JSON array) into `scene` under `parent`; `source` names the file for logs.
    /// Returns the top-level objects built. Everything is alive when this returns.
    static std::vector<GameObject*> Build(const nlohmann::json& objects, Scene* scene, Transform* parent,
                                          const std::string& source);
    /// Reads a JSON file with one clear error naming it on failure.
    static bool ReadFile(const std::string& path, nlohmann::json& out);
};

}  // namespace Engine
