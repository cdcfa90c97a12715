/*
 * Holds the loaded scenes and runs the requests that change them, all on one shared state object.
 * Asynchronous requests are queued with the frame they were made in, and ProcessPending carries
 * them out once the frame count has moved on; LoadScene does the same loading work without the
 * queue. Loading, unloading and changing the active scene notify listeners through copies of the
 * callback lists. Objects kept across unloads sit in a separate scene outside the list, so
 * unloading a listed scene leaves them alone until Reset destroys them.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace Engine {

struct SceneAccess {
    static void SetLoaded(Scene& s, bool v) { s.loaded_ = v; }
    static bool& Unloading(Scene& s) { return s.unloading_; }
    static void SetLoadChain(Scene& s, std::vector<std::string> chain) { s.loadChain_ = std::move(chain); }
};

namespace {

// A queued request. The operation is shared with the caller, who polls it; the target is a bare
// pointer that DoUnload looks up in the scene list before using it.
struct Pending {
    bool load;
    std::string name;
    int64_t requestedFrame;
    std::shared_ptr<AsyncOperation> op;
    Scene* target = nullptr;  // unload
    std::vector<std::string> chain;  // load: the requesting scene's chain and name
};

struct State {
    std::vector<std::unique_ptr<Scene>> scenes;  // load order
    std::unique_ptr<Scene> keepAlive;
    Scene* active = nullptr;
    std::vector<Pending> pending;
    std::string assetsRoot = "assets";
    std::map<std::string, nlohmann::json> registered;
    std::function<void(Component&)> injector;
    // One counter serves the three callback lists, so an id belongs to a single callback and
    // RemoveCallback needs no hint about which list to search.
    int nextCallbackId = 0;
    std::vector<std::pair<int, SceneManager::LoadedCallback>> loaded;
    std::vector<std::pair<int, SceneManager::ActiveChangedCallback>> activeChanged;
    std::vector<std::pair<int, SceneManager::UnloadedCallback>> unloaded;
};

// Built on first use, so static initialisers elsewhere can already register callbacks or data.
State& S() {
    static State s;
    return s;
}

// Registered data is looked up first and skips the name check below, which guards file paths
// alone.
bool ReadSceneData(const std::string& name, nlohmann::json& out, std::string& source) {
    auto& s = S();
    if (auto it = s.registered.find(name); it != s.registered.end()) {
        out = it->second;
        source = "scene " + name;
        return true;
    }
    // Scene names come from configuration: keep them inside the scenes folder.
    if (name.empty() || name.find("..") != std::string::npos || name.find('/') != std::string::npos) {
        Log::Error("'{0}' is not a valid scene name", name);
        return false;
    }
    source = s.assetsRoot + "/scenes/" + name + ".json";
    // Scenes made at build time (the race courses) live among the generated files.
    std::error_code ec;
    // The error_code overload doesn't throw; a failed check counts as a missing file. If neither
    // file exists, source keeps the assets path and the read is tried there.
    if (!std::filesystem::exists(source, ec)) {
        const std::string generated = Paths::GeneratedRoot() + "/scenes/" + name + ".json";
        if (std::filesystem::exists(generated, ec)) source = generated;
    }
    return SceneBuilder::ReadFile(source, out);
}

// The new scene is stored before the callbacks run, so GetActiveScene already returns it inside
// them. Choosing the current scene again notifies nobody.
void ChangeActive(Scene* next) {
    auto& s = S();
    if (s.active == next) return;
    Scene* prev = s.active;
    s.active = next;
    // Iterates over a copy so a callback may add or remove callbacks. One that is removed during
    // the round still gets this call.
    auto callbacks = s.activeChanged;
    for (auto& [id, cb] : callbacks) cb(prev, next);
}

// Names from the first requester down to this one: if A loads B and B loads C, C's chain is A, B,
// and C asking for A is refused. Without a requester the chain is empty, so the same name may be
// loaded more than once.
std::vector<std::string> ChainOf(const Scene* requestedBy) {
    if (!requestedBy) return {};
    std::vector<std::string> chain = requestedBy->loadChain();
    chain.push_back(requestedBy->name());
    return chain;
}

Scene* DoLoad(const std::string& name, std::vector<std::string> chain) {
    auto& s = S();
    if (std::find(chain.begin(), chain.end(), name) != chain.end()) {
        std::string path;
        for (const auto& n : chain) path += n + " -> ";
        // With chain A, B and name A, the message shows "A -> B -> A".
        Log::Error("Scene '{0}' loads itself additively ({1}{0}); it is not loaded again", name, path);
        return nullptr;
    }
    nlohmann::json data;
    std::string source;
    if (!ReadSceneData(name, data, source)) {
        Log::Error("Scene '{0}' could not be loaded", name);
        return nullptr;
    }
    auto scene = std::make_unique<Scene>(name);
    Scene* sp = scene.get();
    SceneAccess::SetLoadChain(*sp, std::move(chain));
    // Listed before its objects are built, so lookups by name find it during the build. The
    // pointer sp stays valid when the vector grows, because the scene itself doesn't move.
    s.scenes.push_back(std::move(scene));
    // The file may be an object with an "objects" array or the bare array; an object without that
    // key gives an empty scene.
    const nlohmann::json objects = data.is_object() ? data.value("objects", nlohmann::json::array()) : data;
    SceneBuilder::Build(objects, sp, nullptr, source);
    SceneAccess::SetLoaded(*sp, true);
    Log::Info("Scene '{0}' loaded", name);
    // With no active scene, the new one takes the role before the loaded callbacks run, so they
    // see it as active.
    if (!s.active) ChangeActive(sp);
    auto callbacks = s.loaded;
    for (auto& [id, cb] : callbacks) cb(*sp);
    return sp;
}

void DoUnload(Scene* scene) {
    auto& s = S();
    auto it = std::find_if(s.scenes.begin(), s.scenes.end(), [&](auto& p) { return p.get() == scene; });
    // Compared by address alone, so a pointer to a scene that has already gone is ignored without
    // being read.
    if (it == s.scenes.end()) return;
    std::vector<GameObject*> roots = scene->TakeRoots();
    // Walks a local list, so destroying an object can't disturb the loop by changing the scene's
    // own roots.
    for (GameObject* go : roots) World::Get().DestroyImmediate(*go);
    const std::string name = scene->name();
    // Taken off the list but kept alive until ChangeActive returns, because its callbacks receive
    // this scene as the previous one. The oldest remaining scene takes over. The name is copied
    // earlier for use after the scene is freed.
    std::unique_ptr<Scene> owned = std::move(*it);
    s.scenes.erase(it);
    if (s.active == scene) ChangeActive(s.scenes.empty() ? nullptr : s.scenes.front().get());
    owned.reset();
    Log::Info("Scene '{0}' unloaded", name);
    auto callbacks = s.unloaded;
    for (auto& [id, cb] : callbacks) cb(name);
}

}  // namespace

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, const Scene* requestedBy) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = name;
    // The chain is worked out now, while the requesting scene is known to exist; it may be
    // unloaded before the load runs.
    S().pending.push_back({true, name, Time::frameCount(), op, nullptr, ChainOf(requestedBy)});
    return op;
}

Scene* SceneManager::LoadScene(const std::string& name, const Scene* requestedBy) {
    return DoLoad(name, ChainOf(requestedBy));
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    Scene* scene = nullptr;
    for (auto& p : S().scenes)
        if (p->name() == name && !SceneAccess::Unloading(*p)) {
            scene = p.get();
            break;
        }
    if (!scene) {
        Log::Warning("Unloading scene '{0}', which is not loaded", name);
        return nullptr;
    }
    // Marks the scene as claimed so the search above passes over it: with two scenes of one name,
    // two calls unload both and a third returns null.
    SceneAccess::Unloading(*scene) = true;
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = name;
    S().pending.push_back({false, name, Time::frameCount(), op, scene});
    return op;
}

void SceneManager::ProcessPending() {
    auto& s = S();
    if (s.pending.empty()) return;
    const int64_t frame = Time::frameCount();
    std::vector<Pending> now;
    std::vector<Pending> later;
    // A request made in frame 10 waits through that frame and runs at the first call from frame 11
    // on; request order is kept. The queue is replaced before any work starts, so callbacks can
    // add requests without disturbing the loop.
    for (auto& p : s.pending) (p.requestedFrame < frame ? now : later).push_back(std::move(p));
    s.pending = std::move(later);
    for (auto& p : now) {
        if (p.load) {
            p.op->succeeded = DoLoad(p.name, std::move(p.chain)) != nullptr;
        } else {
            DoUnload(p.target);
            p.op->succeeded = true;
        }
        // Set last, after the result and the callbacks. A failed load is also done, with succeeded
        // left false.
        p.op->isDone = true;
    }
}

Scene* SceneManager::GetActiveScene() { return S().active; }

bool SceneManager::SetActiveScene(Scene* scene) {
    // The keep-alive scene is flagged as loaded, so it needs its own test to be refused.
    if (!scene || !scene->isLoaded() || scene == S().keepAlive.get()) return false;
    ChangeActive(scene);
    return true;
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
    for (auto& p : S().scenes)
        if (p->name() == name) return p.get();
    return nullptr;
}

std::vector<Scene*> SceneManager::GetLoadedScenes() {
    std::vector<Scene*> out;
    for (auto& p : S().scenes) out.push_back(p.get());
    return out;
}

int SceneManager::sceneCount() { return static_cast<int>(S().scenes.size()); }

void SceneManager::DontDestroyOnLoad(GameObject& go) {
    auto& s = S();
    if (!s.keepAlive) {
        s.keepAlive = std::make_unique<Scene>("DontDestroyOnLoad");
        SceneAccess::SetLoaded(*s.keepAlive, true);
    }
    // Becoming a root first, with the world pose kept, means the object is in its scene's root
    // list and can be moved from there like any other root.
    if (go.transform().parent()) go.transform().SetParent(nullptr, true);
    if (go.scene() == s.keepAlive.get()) return;
    if (go.scene()) go.scene()->RemoveRoot(&go);
    go.MoveToScene(s.keepAlive.get());
    s.keepAlive->AddRoot(&go);
}

int SceneManager::AddSceneLoaded(LoadedCallback cb) {
    auto& s = S();
    s.loaded.emplace_back(++s.nextCallbackId, std::move(cb));
    return s.nextCallbackId;
}

int SceneManager::AddActiveSceneChanged(ActiveChangedCallback cb) {
    auto& s = S();
    s.activeChanged.emplace_back(++s.nextCallbackId, std::move(cb));
    return s.nextCallbackId;
}

int SceneManager::AddSceneUnloaded(UnloadedCallback cb) {
    auto& s = S();
    s.unloaded.emplace_back(++s.nextCallbackId, std::move(cb));
    return s.nextCallbackId;
}

void SceneManager::RemoveCallback(int id) {
    auto& s = S();
    auto pred = [id](auto& p) { return p.first == id; };
    std::erase_if(s.loaded, pred);
    std::erase_if(s.activeChanged, pred);
    std::erase_if(s.unloaded, pred);
}

void SceneManager::SetAssetsRoot(std::string path) { S().assetsRoot = std::move(path); }
const std::string& SceneManager::AssetsRoot() { return S().assetsRoot; }

void SceneManager::RegisterSceneData(const std::string& name, const nlohmann::json& data) {
    S().registered[name] = data;
}

void SceneManager::SetInjector(std::function<void(Component&)> injector) { S().injector = std::move(injector); }
const std::function<void(Component&)>& SceneManager::Injector() { return S().injector; }

void SceneManager::Reset() {
    auto& s = S();
    // Queued requests are dropped and their operations stay not done. Scenes then go newest first,
    // with callbacks still registered and notified; the lists are cleared last. The assets root,
    // injector and id counter are kept.
    s.pending.clear();
    while (!s.scenes.empty()) DoUnload(s.scenes.back().get());
    if (s.keepAlive) {
        std::vector<GameObject*> roots = s.keepAlive->GetRootGameObjects();
        for (GameObject* go : roots) World::Get().DestroyImmediate(*go);
        s.keepAlive.reset();
    }
    s.active = nullptr;
    s.registered.clear();
    Prefab::ClearCache();
    s.loaded.clear();
    s.activeChanged.clear();
    s.unloaded.clear();
}

}  // namespace Engine
