#include "engine/core/SceneLoader.h"

#include <map>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/io/Json.h"

void nlohmann::adl_serializer<glm::quat>::from_json(const json& j, glm::quat& q) {
    if (j.is_array() && j.size() == 4) {
        q = glm::quat(j[3].get<float>(), j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
        return;
    }
    glm::vec3 euler(0.0f);
    Engine::detail::ReadVec<3>(j, &euler.x);
    q = Engine::Euler(euler);
}

namespace Engine {

class LoadContext {
public:
    struct PendingRef {
        std::function<void(GameObject*)> assign;
        std::string path;
        std::string field;
        GameObject* from;
        std::string componentType;
        GameObject* unitTop;  // the prefab instance the reference was written in, if any
    };
    std::string source;
    std::vector<GameObject*> roots;  // paths resolve from these
    std::vector<GameObject*> built;  // every object, parents first
    std::vector<PendingRef> refs;
    std::vector<GameObject*> prefabTops;  // innermost prefab instance being built

    GameObject* Resolve(const std::string& path, GameObject* from, GameObject* unitTop) const {
        if (path.rfind("./", 0) == 0) {
            Transform* t = from->transform().Find(path.substr(2));
            return t ? &t->gameObject() : nullptr;
        }
        if (path == ".") return from;
        // "~" is the top object of the unit: the prefab instance the reference was written in
        // (whatever the instance is called), else the first object built.
        GameObject* top = unitTop ? unitTop : (roots.empty() ? nullptr : roots.front());
        if (path == "~") return top;
        if (path.rfind("~/", 0) == 0) {
            if (!top) return nullptr;
            Transform* t = top->transform().Find(path.substr(2));
            return t ? &t->gameObject() : nullptr;
        }
        const size_t slash = path.find('/');
        const std::string head = path.substr(0, slash);
        for (GameObject* r : roots) {
            if (r->name() != head) continue;
            if (slash == std::string::npos) return r;
            if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
        }
        return nullptr;
    }
};

void ComponentReader::FieldError(const char* field, std::string_view what) const {
    Log::Error("{0}: object '{1}', component {2}, field '{3}': {4}", ctx_.source, go_.Path(), c_.TypeName(), field,
               what);
}

bool ComponentReader::ReadPath(const char* name, std::string& path, bool required) {
    auto it = fields_.find(name);
    if (it == fields_.end() || it->is_null()) {
        if (required) FieldError(name, "a required reference is missing");
        return false;
    }
    if (!it->is_string()) {
        FieldError(name, "expected an object path");
        return false;
    }
    path = it->get<std::string>();
    return true;
}

void ComponentReader::Defer(std::function<void(GameObject*)> assign, const std::string& path, const char* field) {
    ctx_.refs.push_back({std::move(assign), path, field, &go_, std::string(c_.TypeName()),
                         ctx_.prefabTops.empty() ? nullptr : ctx_.prefabTops.back()});
}

bool ComponentReader::PrefabField(const char* name, Prefab& out) {
    std::string prefabName;
    if (!Field(name, prefabName) || prefabName.empty()) return false;
    out = Prefab::Load(prefabName);
    if (!out.valid()) FieldError(name, "prefab '" + prefabName + "' can't be loaded");
    return out.valid();
}

bool SceneBuilder::ReadFile(const std::string& path, nlohmann::json& out) { return ReadJsonFile(path, out); }

namespace {

std::map<std::string, std::shared_ptr<const nlohmann::json>>& PrefabCache() {
    static std::map<std::string, std::shared_ptr<const nlohmann::json>> cache;
    return cache;
}

// Applies a prefab instance's overrides to a copy of the prefab's own description.
nlohmann::json ExpandPrefab(const nlohmann::json& instance, const std::string& source) {
    const std::string name = instance.at("prefab").get<std::string>();
    Prefab p = Prefab::Load(name);
    if (!p.valid()) {
        Log::Error("{0}: prefab '{1}' can't be loaded; its instance is skipped", source, name);
        return nullptr;
    }
    nlohmann::json obj = *p.data;
    for (const char* key : {"name", "tag", "layer", "active", "position", "rotation", "scale"})
        if (instance.contains(key)) obj[key] = instance[key];
    if (auto it = instance.find("overrides"); it != instance.end() && it->is_object()) {
        auto& comps = obj["components"];
        for (auto& [type, fields] : it->items()) {
            bool found = false;
            for (auto& c : comps)
                if (c.value("type", "") == type) {
                    c.merge_patch(fields);
                    found = true;
                    break;
                }
            if (!found) Log::Error("{0}: override of '{1}' on prefab '{2}' matches no component", source, type, name);
        }
    }
    if (auto it = instance.find("components"); it != instance.end() && it->is_array())
        for (auto& c : *it) obj["components"].push_back(c);
    if (auto it = instance.find("children"); it != instance.end() && it->is_array())
        for (auto& c : *it) obj["children"].push_back(c);
    return obj;
}

// `owner` keeps `raw` alive; each object keeps an aliasing pointer to its own description, so the
// scene's data is held once however many objects refer to it.
GameObject* BuildObject(const std::shared_ptr<const nlohmann::json>& owner, const nlohmann::json& raw, Scene* scene,
                        Transform* parent, LoadContext& ctx) {
    if (!raw.is_object()) {
        Log::Error("{0}: an object entry is not a JSON object", ctx.source);
        return nullptr;
    }
    std::shared_ptr<const nlohmann::json> holder = owner;
    const nlohmann::json* desc = &raw;
    if (raw.contains("prefab")) {
        auto expanded = std::make_shared<const nlohmann::json>(ExpandPrefab(raw, ctx.source));
        if (expanded->is_null()) return nullptr;
        holder = expanded;
        desc = expanded.get();
    }
    const nlohmann::json& d = *desc;
    GameObject& go = World::Get().CreateObject(d.value("name", std::string("GameObject")), scene, false, parent);
    go.SetSourceData(std::shared_ptr<const nlohmann::json>(holder, desc));
    const bool isPrefabTop = holder != owner;
    if (isPrefabTop) ctx.prefabTops.push_back(&go);
    ctx.built.push_back(&go);
    try {
        go.SetTag(d.value("tag", std::string("Untagged")));
        go.SetLayer(d.value("layer", 0));
        if (d.contains("position")) go.transform().SetLocalPosition(d["position"].get<glm::vec3>());
        if (d.contains("rotation")) go.transform().SetLocalRotation(d["rotation"].get<glm::quat>());
        if (d.contains("scale")) go.transform().SetLocalScale(d["scale"].get<glm::vec3>());
        // Not live yet, so this only records the flag.
        go.SetActive(d.value("active", true));
    } catch (const std::exception& e) {
        Log::Error("{0}: object '{1}': {2}", ctx.source, go.Path(), e.what());
    }
    if (auto it = d.find("components"); it != d.end()) {
        for (const auto& cj : *it) {
            if (!cj.is_object()) {
                Log::Error("{0}: object '{1}': a component entry is not an object", ctx.source, go.Path());
                continue;
            }
            const std::string type = cj.value("type", "");
            auto c = ComponentRegistry::Create(type);
            if (!c) {
                Log::Error("{0}: object '{1}': unknown component type '{2}'", ctx.source, go.Path(), type);
                continue;
            }
            Component& comp = go.AttachComponent(std::move(c));
            if (cj.contains("enabled") && cj["enabled"].is_boolean()) comp.SetEnabled(cj["enabled"].get<bool>());
            ComponentReader reader(ctx, go, comp, cj);
            try {
                comp.Read(reader);
            } catch (const std::exception& e) {
                reader.FieldError("?", e.what());
            }
        }
    }
    if (auto it = d.find("children"); it != d.end())
        for (const auto& child : *it) BuildObject(holder, child, scene, &go.transform(), ctx);
    if (isPrefabTop) ctx.prefabTops.pop_back();
    return &go;
}

}  // namespace

Prefab Prefab::Load(const std::string& name) {
    auto& cache = PrefabCache();
    if (auto it = cache.find(name); it != cache.end()) return {name, it->second};
    // Names are asset names, never paths: refuse anything that could leave the prefab folder.
    if (name.empty() || name.find("..") != std::string::npos || name.find('/') != std::string::npos) {
        Log::Error("'{0}' is not a valid prefab name", name);
        return {name, nullptr};
    }
    nlohmann::json j;
    const std::string path = SceneManager::AssetsRoot() + "/prefabs/" + name + ".json";
    if (!SceneBuilder::ReadFile(path, j)) return {name, nullptr};
    if (!j.is_object()) {
        Log::Error("'{0}': a prefab must be one JSON object", path);
        return {name, nullptr};
    }
    auto data = std::make_shared<const nlohmann::json>(std::move(j));
    cache[name] = data;
    return {name, data};
}

std::vector<GameObject*> SceneBuilder::Build(const nlohmann::json& objects, Scene* scene, Transform* parent,
                                             const std::string& source) {
    LoadContext ctx;
    ctx.source = source;
    std::vector<GameObject*> top;
    if (!objects.is_array()) {
        Log::Error("{0}: 'objects' must be a list", source);
        return top;
    }
    auto owner = std::make_shared<const nlohmann::json>(objects);
    for (const auto& o : *owner)
        if (GameObject* go = BuildObject(owner, o, scene, parent, ctx)) top.push_back(go);
    ctx.roots = top;
    for (auto& r : ctx.refs) {
        GameObject* target = ctx.Resolve(r.path, r.from, r.unitTop);
        if (!target)
            Log::Error("{0}: object '{1}', component {2}, field '{3}': no object at '{4}'", source, r.from->Path(),
                       r.componentType, r.field, r.path);
        r.assign(target);
    }
    if (const auto& inject = SceneManager::Injector())
        for (GameObject* go : ctx.built)
            for (auto& c : go->components()) inject(*c);
    World::Get().BringToLife(ctx.built);
    return top;
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent, Scene* scene) {
    if (!prefab.valid()) {
        Log::Error("Instantiate: prefab '{0}' is not loaded", prefab.name);
        return nullptr;
    }
    if (!scene) scene = parent ? parent->gameObject().scene() : SceneManager::GetActiveScene();
    auto built = SceneBuilder::Build(nlohmann::json::array({*prefab.data}), scene, parent, "prefab " + prefab.name);
    return built.empty() ? nullptr : built.front();
}

GameObject* Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation, Transform* parent) {
    if (!prefab.valid()) return Instantiate(prefab, parent);
    nlohmann::json d = *prefab.data;
    d["position"] = position;
    d["rotation"] = rotation;
    Scene* scene = parent ? parent->gameObject().scene() : SceneManager::GetActiveScene();
    auto built = SceneBuilder::Build(nlohmann::json::array({d}), scene, parent, "prefab " + prefab.name);
    if (built.empty()) return nullptr;
    if (parent) built.front()->transform().SetPositionAndRotation(position, rotation);
    return built.front();
}

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    if (!original.sourceData()) {
        Log::Error("Instantiate: '{0}' was not built from data and can't be copied", original.Path());
        return nullptr;
    }
    nlohmann::json d = *original.sourceData();
    d["active"] = original.activeSelf();
    Scene* scene = parent ? parent->gameObject().scene() : original.scene();
    auto built = SceneBuilder::Build(nlohmann::json::array({d}), scene, parent, "copy of " + original.Path());
    if (built.empty()) return nullptr;
    if (!parent) built.front()->transform().SetPositionAndRotation(original.transform().position(),
                                                                    original.transform().rotation());
    return built.front();
}

void Destroy(GameObject& go, float delay) { World::Get().Destroy(go, delay); }
void Destroy(Component& c, float delay) { World::Get().Destroy(c, delay); }
void DontDestroyOnLoad(GameObject& go) { SceneManager::DontDestroyOnLoad(go); }

}  // namespace Engine
