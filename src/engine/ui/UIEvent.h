#pragma once
// A list of listeners a control calls when something happens (a click, a new value).
//
//   button.onClick.RemoveAllListeners();
//   button.onClick.AddListener([this] { OnPlay(); });
#include <functional>
#include <utility>
#include <vector>

namespace Engine::UI {

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    /// Returns an id for RemoveListener.
    int AddListener(Listener listener) {
        listeners_.emplace_back(++nextId_, std::move(listener));
        return nextId_;
    }
    bool RemoveListener(int id) {
        return std::erase_if(listeners_, [id](const auto& l) { return l.first == id; }) > 0;
    }
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

    /// Calls every listener in the order added; listeners added or removed meanwhile count from the next call.
    void Invoke(Args... args) const {
        const auto snapshot = listeners_;
        for (const auto& [id, listener] : snapshot) listener(args...);
    }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 0;
};

}  // namespace Engine::UI
