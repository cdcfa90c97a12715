#pragma once
// Scenes: additive, asynchronous loading and unloading (completing at the end of a later frame),
// the active scene, and notifications. Scene data is JSON under <assets>/scenes/<name>.json, or under
// <generated>/scenes/ for the scenes the build makes (the race courses).
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Scene;
class GameObject;
class Component;

struct AsyncOperation {
    std::string sceneName;
    bool isDone = false;
    bool succeeded = false;
};

class SceneManager {
public:
    using LoadedCallback = std::function<void(Scene&)>;
    using ActiveChangedCallback = std::function<void(Scene* previous, Scene* next)>;
    using UnloadedCallback = std::function<void(const std::string& name)>;

    /// Starts an additive load; the scene appears at the end of the next frame. `requestedBy` is the
    /// scene whose object asks, when one does: a scene that would load itself again, directly or
    /// through the scenes it loads, is refused with an error instead of multiplying every frame.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, const Scene* requestedBy = nullptr);
    /// Additive load at once. Null (and an error logged) when the data can't be read or the load
    /// would repeat a scene of `requestedBy`'s chain.
    static Scene* LoadScene(const std::string& name, const Scene* requestedBy = nullptr);
    /// Starts unloading; its objects go at the end of the next frame. Null when no such scene is loaded.
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);

    static Scene* GetActiveScene();
    static bool SetActiveScene(Scene* scene);
    static Scene* GetSceneByName(std::string_view name);
    /// Loaded scenes in load order (the keep-alive scene excluded).
    static std::vector<Scene*> GetLoadedScenes();
    static int sceneCount();

    /// Moves a root object into the scene that survives every unload.
    static void DontDestroyOnLoad(GameObject& go);

    static int AddSceneLoaded(LoadedCallback cb);
    static int AddActiveSceneChanged(ActiveChangedCallback cb);
    static int AddSceneUnloaded(UnloadedCallback cb);
    static void RemoveCallback(int id);

    /// Folder holding scenes/ and prefabs/.
    static void SetAssetsRoot(std::string path);
    static const std::string& AssetsRoot();
    /// Scene data given directly (tests); wins over files.
    static void RegisterSceneData(const std::string& name, const nlohmann::json& data);

    /// Every component built from scene data or instantiated gets this before Awake.
    static void SetInjector(std::function<void(Component&)> injector);
    static const std::function<void(Component&)>& Injector();

    /// Frame loop: complete the operations that were requested in an earlier frame.
    static void ProcessPending();
    /// Unloads everything and forgets callbacks and data (tests, shutdown).
    static void Reset();
};

}  // namespace Engine
