/*
 * Keeps one live instance in _current, which starts the SDK, activates the app and stops game time
 * while the game is hidden.
 */
#include "monetisation/FacebookWrapper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/SocialSdk.h"

namespace Kerfuzz::Analytics {

KERFUZZ_COMPONENT(FacebookWrapper);

using Engine::Platform::SocialSdk;

void FacebookWrapper::Awake() {
    if (_current && _current != this) {
        Engine::Destroy(gameObject());
        return;
    }
    _current = this;
    // The callbacks reach the component through _current, not a captured pointer, so one that
    // arrives after its destruction does nothing.
    if (SocialSdk::IsInitialized()) SocialSdk::ActivateApp();
    else SocialSdk::Init([] { if (_current) _current->InitCallback(); },
                        [](bool shown) { if (_current) _current->OnHideUnity(shown); });
    Engine::SceneManager::DontDestroyOnLoad(gameObject());
}

void FacebookWrapper::OnDestroy() {
    // A duplicate destroyed by Awake must not clear the live instance's pointer.
    if (_current == this) _current = nullptr;
}

void FacebookWrapper::InitCallback() {
    // Being called back is not taken as success; the SDK's state is checked before anything is
    // reported.
    if (!SocialSdk::IsInitialized()) {
        Engine::Log::Error("Failed to Initialize the Facebook SDK");
        return;
    }
    SocialSdk::ActivateApp();
    nlohmann::ordered_json p;
    p["fb_content_id"] = "initialized";
    p["fb_description"] = "initialized app!";
    p["fb_success"] = "1";
    SocialSdk::LogAppEvent("fb_mobile_activate_app", p);
}

void FacebookWrapper::OnHideUnity(bool isGameShown) { Engine::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f); }

}  // namespace Kerfuzz::Analytics
