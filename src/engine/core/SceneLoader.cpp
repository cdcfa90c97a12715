/*
 * Turns JSON descriptions into live objects in passes over one LoadContext. SceneBuilder::Build
 * walks the list with BuildObject, which expands prefab instances, creates the object, lets its
 * components read their fields and recurses into the children; references met on the way are
 * queued in the context. With the whole tree in place, Build resolves the queue, runs the injector
 * and hands the objects to the World. The Instantiate overloads wrap one description in a list and
 * go the same way. Prefab data is shared through a static cache, and a static chain of prefab
 * names stops endless nesting.
 */
#include "engine/core/SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/io/Json.h"

// Four numbers are a quaternion stored as x, y, z, w, while the glm constructor takes w first,
// hence index 3 leading. Anything else is read as three Euler angles. The quaternion is
// normalized, so [0, 0, 0, 2] has length 2 and becomes the identity.
void nlohmann::adl_serializer<glm::quat>::from_json(const json& j, glm::quat& q) {
    using Engine::detail::ReadComponent;
    if (j.is_array() && j.size() == 4) {
        const glm::quat read(ReadComponent(j[3]), ReadComponent(j[0]), ReadComponent(j[1]), ReadComponent(j[2]));
        const float length = glm::length(read);
        // Dividing by a length near zero would fill the rotation with infinities or NaN. Throwing
        // a JSON error instead lets the caller report it like any other bad value.
        if (!std::isfinite(length) || length < 1e-6f)
            throw json::type_error::create(302, "expected a rotation, found a quaternion of length " + std::to_string(length), &j);
        q = read / length;
        return;
    }
    glm::vec3 euler(0.0f);
    Engine::detail::ReadVec<3>(j, &euler.x);
    q = Engine::Euler(euler);
}

namespace Engine {

// Working state of a single Build call. A build started from within another one has its own
// context, so their references never mix.
class LoadContext {
public:
    // Carries, besides the assignment itself, all that the error message needs if the path leads
    // nowhere.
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

    // Tries the relative forms first: "./a/b" searches below `from`, "." is `from` itself. Other
    // paths start at a root, so "a/b" looks for "b" under a root named "a". Returns null when
    // nothing matches and leaves the logging to Build.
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
        // Only the top objects of this build are searched, not the rest of the scene. When two
        // share a name, the second is tried if the first lacks the remaining path.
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

// Absent and null both mean "no reference" and are errors only when required. On false `path` is
// untouched, so the caller leaves its pointer as it was.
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
    // The innermost prefab instance is noted now, because prefabTops has been emptied again by the
    // time references are resolved.
    ctx_.refs.push_back({std::move(assign), path, field, &go_, std::string(c_.TypeName()),
                         ctx_.prefabTops.empty() ? nullptr : ctx_.prefabTops.back()});
}

// An empty name means no prefab and isn't reported. When loading fails, `out` is still
// overwritten, with an invalid prefab that carries the name.
bool ComponentReader::PrefabField(const char* name, Prefab& out) {
    std::string prefabName;
    if (!Field(name, prefabName) || prefabName.empty()) return false;
    out = Prefab::Load(prefabName);
    if (!out.valid()) FieldError(name, "prefab '" + prefabName + "' can't be loaded");
    return out.valid();
}

bool SceneBuilder::ReadFile(const std::string& path, nlohmann::json& out) { return ReadJsonFile(path, out); }

namespace {

// Entries are shared and constant, so a Prefab handed out earlier keeps its data when the cache is
// cleared or the name registered anew.
std::map<std::string, std::shared_ptr<const nlohmann::json>>& PrefabCache() {
    static std::map<std::string, std::shared_ptr<const nlohmann::json>> cache;
    return cache;
}

// Objects deeper than this in one hierarchy are refused: a file stays far below it, and only
// prefabs nested in prefabs could go on (each level of a file already costs three of JSON's).
constexpr int kMaxObjectDepth = kMaxJsonDepth;

// Prefabs being expanded or instantiated, outermost first, across nested builds (an Awake that
// instantiates): a name that comes round again is a cycle that would never end.
std::vector<std::string>& PrefabChain() {
    static std::vector<std::string> chain;
    return chain;
}

std::string ChainText(const std::vector<std::string>& chain, const std::string& again) {
    std::string text;
    // With "A" and "B" in the chain and "A" coming again, the text is "A -> B -> A".
    for (const auto& n : chain) text += n + " -> ";
    return text + again;
}

// True (with one error) when `name` is already being built further out.
bool InPrefabChain(const std::string& name, const std::string& source) {
    const auto& chain = PrefabChain();
    if (std::find(chain.begin(), chain.end(), name) == chain.end()) return false;
    Log::Error("{0}: prefab '{1}' contains itself ({2}); the instance is skipped", source, name, ChainText(chain, name));
    return true;
}

// Keeps a name in the chain for the life of a scope, so early returns and exceptions also take it
// out. The destructor pops whatever is last, so entries must end in the reverse order of their
// creation.
class PrefabChainEntry {
public:
    explicit PrefabChainEntry(std::string name) { PrefabChain().push_back(std::move(name)); }
    ~PrefabChainEntry() { PrefabChain().pop_back(); }
    PrefabChainEntry(const PrefabChainEntry&) = delete;
    PrefabChainEntry& operator=(const PrefabChainEntry&) = delete;
};

// One error naming the file, the object and the field; the value stays as it was.
template <class T>
bool ReadObjectField(const nlohmann::json& d, const char* field, T& value, const std::string& where) {
    return ReadField(d, field, value, where);
}

template <class T>
bool ReadMathField(const nlohmann::json& d, const char* field, T& value, const std::string& where) {
    const auto it = d.find(field);
    if (it == d.end()) return false;
    try {
        // The conversion can throw, as the quaternion one does for a length near zero. That
        // happens before the assignment, so `value` keeps its old content.
        value = it->template get<T>();
        return true;
    } catch (const nlohmann::json::exception& e) {
        Log::Error("{0}: field \"{1}\" is not valid: {2}", where, field, e.what());
        return false;
    }
}

// The list under `field`, or null (with one error when it is there but not a list).
const nlohmann::json* ReadList(const nlohmann::json& d, const char* field, const std::string& where) {
    const auto it = d.find(field);
    if (it == d.end() || it->is_null()) return nullptr;
    if (!it->is_array()) {
        Log::Error("{0}: field \"{1}\" {2}", where, field, "should be a list, found " + std::string(it->type_name()));
        return nullptr;
    }
    return &*it;
}

// The components of a description as a list, made one if absent; null when it is something else.
nlohmann::json* ComponentList(nlohmann::json& obj) {
    // Indexing inserts a null when the key is absent, so a missing list and an explicit null are
    // handled alike.
    auto& comps = obj["components"];
    if (comps.is_null()) comps = nlohmann::json::array();
    return comps.is_array() ? &comps : nullptr;
}

// Applies a prefab instance's overrides to a copy of the prefab's own description; null when the
// prefab can't be used (logged).
nlohmann::json ExpandPrefab(const nlohmann::json& instance, const std::string& name, const std::string& where) {
    Prefab p = Prefab::Load(name);
    if (!p.valid()) {
        Log::Error("{0}: prefab '{1}' can't be loaded; its instance is skipped", where, name);
        return nullptr;
    }
    // A full copy, because the cached description is shared and the edits below belong to this
    // instance alone.
    nlohmann::json obj = *p.data;
    // These keys replace the prefab's values outright. Components and children from the instance
    // are appended further down instead.
    for (const char* key : {"name", "tag", "layer", "active", "position", "rotation", "scale"})
        if (auto it = instance.find(key); it != instance.end()) obj[key] = *it;
    nlohmann::json* comps = ComponentList(obj);
    if (!comps) {
        Log::Error("{0}: prefab '{1}': field \"components\" should be a list; its components are skipped", where, name);
        obj["components"] = nlohmann::json::array();  // reported once, here
        comps = &obj["components"];
    }
    if (auto it = instance.find("overrides"); it != instance.end() && !it->is_null()) {
        if (!it->is_object()) {
            Log::Error("{0}: field \"overrides\" should be an object, found {1}", where, it->type_name());
        } else {
            for (const auto& [type, fields] : it->items()) {
                if (!fields.is_object()) {
                    Log::Error("{0}: override of '{1}' on prefab '{2}' should be an object of fields, found {3}", where,
                               type, name, fields.type_name());
                    continue;
                }
                bool found = false;
                if (comps)
                    for (auto& c : *comps)
                        if (c.is_object() && c.contains("type") && c["type"] == type) {
                            // A merge patch replaces given fields, keeps the others and removes
                            // those set to null: {"a": 1, "b": 2} patched with {"a": 5, "b": null}
                            // becomes {"a": 5}, and "b" falls back to the component's default.
                            // Lists are replaced whole, not merged.
                            c.merge_patch(fields);
                            found = true;
                            break;
                        }
                if (!found) Log::Error("{0}: override of '{1}' on prefab '{2}' matches no component", where, type, name);
            }
        }
    }
    // Added after the overrides, so an override can't match a component that the instance itself
    // adds.
    if (const nlohmann::json* extra = ReadList(instance, "components", where); extra && comps)
        for (const auto& c : *extra) comps->push_back(c);
    // Added children become part of the expanded description and are built inside the instance, so
    // "~" in their references means this instance's top object.
    if (const nlohmann::json* extra = ReadList(instance, "children", where)) {
        auto& children = obj["children"];
        if (children.is_null()) children = nlohmann::json::array();
        if (children.is_array())
            for (const auto& c : *extra) children.push_back(c);
        else {
            Log::Error("{0}: prefab '{1}': field \"children\" should be a list; the instance's children are skipped",
                       where, name);
            // Emptied so that BuildObject doesn't report the same field a second time.
            children = nlohmann::json::array();
        }
    }
    return obj;
}

// A bad entry is logged and skipped, and the remaining entries are still built.
void BuildComponents(const nlohmann::json& list, GameObject& go, LoadContext& ctx) {
    const std::string where = ctx.source + ": object '" + go.Path() + "'";
    for (const auto& cj : list) {
        if (!cj.is_object()) {
            Log::Error("{0}: a component entry should be an object, found {1}", where, cj.type_name());
            continue;
        }
        std::string type;
        if (!cj.contains("type")) {
            Log::Error("{0}: a component entry has no \"type\"", where);
            continue;
        }
        if (!ReadObjectField(cj, "type", type, where)) continue;
        auto c = ComponentRegistry::Create(type);
        if (!c) {
            Log::Error("{0}: unknown component type '{1}'", where, type);
            continue;
        }
        // From here on the object holds the component. If Read throws, the error is logged and the
        // component stays, with whatever it had read so far.
        Component& comp = go.AttachComponent(std::move(c));
        if (bool enabled = true; ReadObjectField(cj, "enabled", enabled, where + ", component " + type))
            comp.SetEnabled(enabled);
        ComponentReader reader(ctx, go, comp, cj);
        try {
            comp.Read(reader);
        } catch (const std::exception& e) {
            reader.FieldError("?", e.what());
        }
    }
}

// `owner` keeps `raw` alive; each object keeps an aliasing pointer to its own description, so the
// scene's data is held once however many objects refer to it.
GameObject* BuildObject(const std::shared_ptr<const nlohmann::json>& owner, const nlohmann::json& raw, Scene* scene,
                        Transform* parent, LoadContext& ctx, int depth) {
    // The object's own name isn't known yet, so errors up to its creation describe it by its
    // parent.
    const std::string under = parent ? "an object under '" + parent->gameObject().Path() + "'" : "a top-level object";
    if (!raw.is_object()) {
        Log::Error("{0}: {1} should be a JSON object, found {2}", ctx.source, under, raw.type_name());
        return nullptr;
    }
    if (depth > kMaxObjectDepth) {
        Log::Error("{0}: {1} is nested deeper than {2} objects; it is skipped", ctx.source, under, kMaxObjectDepth);
        return nullptr;
    }
    // For a plain object these point into the caller's document. For a prefab instance both switch
    // to the expanded copy, and the children are then built with that copy as their owner, since
    // their descriptions lie inside it.
    std::shared_ptr<const nlohmann::json> holder = owner;
    const nlohmann::json* desc = &raw;
    // Filled only for a prefab instance and alive until this function returns, so the name is in
    // the chain while the children are built.
    std::optional<PrefabChainEntry> inPrefab;
    if (auto it = raw.find("prefab"); it != raw.end()) {
        const std::string where = ctx.source + ": " + under;
        if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
            Log::Error("{0}: field \"prefab\" should be a prefab name, found {1}; the instance is skipped", where,
                       it->dump().size() <= 40 ? it->type_name() + std::string(" ") + it->dump() : it->type_name());
            return nullptr;
        }
        const std::string name = it->get<std::string>();
        if (InPrefabChain(name, where)) return nullptr;
        auto expanded = std::make_shared<const nlohmann::json>(ExpandPrefab(raw, name, where));
        if (expanded->is_null()) return nullptr;
        holder = expanded;
        desc = expanded.get();
        inPrefab.emplace(name);
    }
    const nlohmann::json& d = *desc;
    std::string name = "GameObject";
    ReadObjectField(d, "name", name, ctx.source + ": " + under);
    GameObject& go = World::Get().CreateObject(name, scene, false, parent);
    go.SetSourceData(std::shared_ptr<const nlohmann::json>(holder, desc));
    // The holder differs from the owner only when a prefab was expanded above.
    const bool isPrefabTop = holder != owner;
    if (isPrefabTop) ctx.prefabTops.push_back(&go);
    // Recorded before the recursion into the children, which is what puts parents first in the
    // list.
    ctx.built.push_back(&go);

    const std::string where = ctx.source + ": object '" + go.Path() + "'";
    std::string tag = "Untagged";
    ReadObjectField(d, "tag", tag, where);
    go.SetTag(tag);
    if (auto it = d.find("layer"); it != d.end()) {
        int layer = 0;  // layers are bits of a 32-bit mask
        // Compared as 64-bit before narrowing, so 4294967297 is refused instead of turning into
        // layer 1. A refused value leaves the object on layer 0.
        if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() <= 31)
            layer = it->get<int>();
        else
            Log::Error("{0}: field \"layer\" should be a layer from 0 to 31, found {1}", where, it->dump().substr(0, 40));
        go.SetLayer(layer);
    }
    glm::vec3 v(0.0f);
    if (ReadMathField(d, "position", v, where)) go.transform().SetLocalPosition(v);
    glm::quat q(1, 0, 0, 0);
    if (ReadMathField(d, "rotation", q, where)) go.transform().SetLocalRotation(q);
    v = glm::vec3(1.0f);
    if (ReadMathField(d, "scale", v, where)) go.transform().SetLocalScale(v);
    bool active = true;
    ReadObjectField(d, "active", active, where);
    go.SetActive(active);  // not live yet, so this only records the flag

    if (const nlohmann::json* comps = ReadList(d, "components", where)) BuildComponents(*comps, go, ctx);
    if (const nlohmann::json* children = ReadList(d, "children", where))
        for (const auto& child : *children) BuildObject(holder, child, scene, &go.transform(), ctx, depth + 1);
    // Siblings built after this one must again see the enclosing instance, or none, as their
    // prefab top. There is no early return between the push and this pop.
    if (isPrefabTop) ctx.prefabTops.pop_back();
    return &go;
}

}  // namespace

Prefab Prefab::Load(const std::string& name) {
    auto& cache = PrefabCache();
    // The cache is asked before the name check and the file, which is how registered data wins.
    // Failures aren't stored, so a later call tries the file again.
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

void Prefab::Register(const std::string& name, nlohmann::json data) {
    if (!data.is_object()) {
        Log::Error("prefab '{0}': a prefab must be one JSON object, found {1}", name, data.type_name());
        return;
    }
    PrefabCache()[name] = std::make_shared<const nlohmann::json>(std::move(data));
}

void Prefab::ClearCache() { PrefabCache().clear(); }

std::vector<GameObject*> SceneBuilder::Build(const nlohmann::json& objects, Scene* scene, Transform* parent,
                                             const std::string& source) {
    LoadContext ctx;
    ctx.source = source;
    std::vector<GameObject*> top;
    if (!objects.is_array()) {
        Log::Error("{0}: 'objects' must be a list", source);
        return top;
    }
    // This copy outlives the call: the source data of each object points into it and shares its
    // ownership.
    auto owner = std::make_shared<const nlohmann::json>(objects);
    for (const auto& o : *owner)
        if (GameObject* go = BuildObject(owner, o, scene, parent, ctx, 0)) top.push_back(go);
    // Must be set before the loop below, since plain paths, and "~" outside a prefab instance, are
    // looked up in these roots.
    ctx.roots = top;
    for (auto& r : ctx.refs) {
        GameObject* target = ctx.Resolve(r.path, r.from, r.unitTop);
        if (!target)
            Log::Error("{0}: object '{1}', component {2}, field '{3}': no object at '{4}'", source, r.from->Path(),
                       r.componentType, r.field, r.path);
        // Called for a missing target too, which sets the pointer to null rather than leaving its
        // old value.
        r.assign(target);
    }
    // Injection comes after the references and before the objects go live, so components have both
    // by the time their own code starts to run.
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
    // An explicit scene wins, then the parent's, then the active one.
    if (!scene) scene = parent ? parent->gameObject().scene() : SceneManager::GetActiveScene();
    // An Awake that instantiates the prefab it belongs to would never stop.
    if (InPrefabChain(prefab.name, "Instantiate")) return nullptr;
    // Stays in the chain through the whole build, including the step that brings objects to life;
    // the check above relies on this to catch an Awake that comes back here.
    PrefabChainEntry entry(prefab.name);
    auto built = SceneBuilder::Build(nlohmann::json::array({*prefab.data}), scene, parent, "prefab " + prefab.name);
    return built.empty() ? nullptr : built.front();
}

GameObject* Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation, Transform* parent) {
    // The other overload logs the error and returns null.
    if (!prefab.valid()) return Instantiate(prefab, parent);
    if (InPrefabChain(prefab.name, "Instantiate")) return nullptr;
    PrefabChainEntry entry(prefab.name);
    nlohmann::json d = *prefab.data;
    // Written into the description so that an object without a parent already has its pose when it
    // comes to life.
    d["position"] = position;
    d["rotation"] = rotation;
    Scene* scene = parent ? parent->gameObject().scene() : SceneManager::GetActiveScene();
    auto built = SceneBuilder::Build(nlohmann::json::array({d}), scene, parent, "prefab " + prefab.name);
    if (built.empty()) return nullptr;
    // The description holds local values, but the arguments are in world space. With an unrotated,
    // unscaled parent at x = 10 and a position of x = 12, the build puts the object at world x =
    // 22; this call moves it to 12, which is local x = 2.
    if (parent) built.front()->transform().SetPositionAndRotation(position, rotation);
    return built.front();
}

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    if (!original.sourceData()) {
        Log::Error("Instantiate: '{0}' was not built from data and can't be copied", original.Path());
        return nullptr;
    }
    // For a prefab instance this is the expanded description, so its overrides and added children
    // are copied too. "~" inside the copy means the copy, being the first root of its own build.
    nlohmann::json d = *original.sourceData();
    // The active flag is taken from the original's present state, not from its description.
    d["active"] = original.activeSelf();
    Scene* scene = parent ? parent->gameObject().scene() : original.scene();
    auto built = SceneBuilder::Build(nlohmann::json::array({d}), scene, parent, "copy of " + original.Path());
    if (built.empty()) return nullptr;
    // Without a parent the copy takes the original's current world pose. Under a parent it keeps
    // the local pose from the description.
    if (!parent) built.front()->transform().SetPositionAndRotation(original.transform().position(),
                                                                    original.transform().rotation());
    return built.front();
}

void Destroy(GameObject& go, float delay) { World::Get().Destroy(go, delay); }
void Destroy(Component& c, float delay) { World::Get().Destroy(c, delay); }
void DontDestroyOnLoad(GameObject& go) { SceneManager::DontDestroyOnLoad(go); }

}  // namespace Engine
