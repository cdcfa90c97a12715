#pragma once
// A loaded scene: a name and its root objects. Objects are owned by the World.
#include <string>
#include <utility>
#include <vector>

namespace Engine {

class GameObject;

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }
    const std::vector<GameObject*>& GetRootGameObjects() const { return roots_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }
    /// The scenes whose objects loaded this one additively, outermost first (empty for a scene the
    /// game itself loaded).
    const std::vector<std::string>& loadChain() const { return loadChain_; }
    /// Root object by name, or a '/'-separated path from a root.
    GameObject* Find(std::string_view path) const;

    void AddRoot(GameObject* go);
    void RemoveRoot(GameObject* go);
    /// Hands over the root list, leaving the scene empty (unloading destroys them next).
    std::vector<GameObject*> TakeRoots() { return std::exchange(roots_, {}); }

private:
    friend class SceneManager;
    friend struct SceneAccess;
    std::string name_;
    bool loaded_ = false;
    bool unloading_ = false;
    std::vector<std::string> loadChain_;
    std::vector<GameObject*> roots_;
};

}  // namespace Engine
