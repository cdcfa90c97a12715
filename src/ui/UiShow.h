#pragma once
// Showing and hiding the objects that editor-set fields point at, any of which may be unset.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace Kerfuzz::UI {

inline void SetShown(Engine::Component* c, bool shown) {
    if (c) c->gameObject().SetActive(shown);
}
inline void SetShown(Engine::GameObject* go, bool shown) {
    if (go) go->SetActive(shown);
}
inline bool IsShown(const Engine::Component* c) { return c && c->gameObject().activeSelf(); }
inline bool IsShown(const Engine::GameObject* go) { return go && go->activeSelf(); }

}  // namespace Kerfuzz::UI
