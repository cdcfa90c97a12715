#pragma once
// Starts the social SDK and reports the app's activation. It lives on its own object that outlives
// scene loads; a copy that comes with a later load of the menu scene removes itself.
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Kerfuzz::Analytics {

class FacebookWrapper : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(FacebookWrapper)
    void Awake() override;
    void OnDestroy() override;

    /// The live component, if any.
    static FacebookWrapper* Current() { return _current; }

private:
    void InitCallback();
    void OnHideUnity(bool isGameShown);

    static inline FacebookWrapper* _current = nullptr;
};

}  // namespace Kerfuzz::Analytics
