#pragma once
// Events in the global namespace: sound and music requests, fruit cannons, online configs, VIP and no-ads.
#include <any>
#include <string>

namespace Engine {
class GameObject;
}
namespace Kerfuzz::Ad {
struct AdOnlineConfig;
}
namespace Kerfuzz::RateUs {
struct RateUsOnlineConfig;
}
class CannonFruit;

/// Plays a sound: by name (std::string) or a clip.
struct Game_PlaySound {
    std::any Name;
    Engine::GameObject* Parrent = nullptr;  ///< object the sound follows; null: none
    bool MaxPriority = false;
    bool DontDestroyOnLoad = false;
};
struct Game_PlayMusic {
    std::string Name;
};
struct Game_FadeMusic {
    float FadeTime = 0.0f;  ///< seconds
};
struct Game_StopMusic {};
struct Game_StopSound {
    std::any Name;
};
/// A cannon's fruit fell into a drop trigger.
struct FruitDropEvent {
    CannonFruit* Fruit = nullptr;
};
/// The online ad settings were (or could not be) read. The record lives only during the send.
struct AdConfigsLoadedEvent {
    bool Success = false;
    const Kerfuzz::Ad::AdOnlineConfig* AdOnlineConfig = nullptr;  ///< null on failure
};
/// The online rate-us settings were (or could not be) read. The record lives only during the send.
struct RateUsConfigsLoadedEvent {
    bool Success = false;
    const Kerfuzz::RateUs::RateUsOnlineConfig* RateUsOnlineConfig = nullptr;  ///< null on failure
};
struct OnSuccessBoughtVip {};
struct OpenNoAdsPopUp {};
struct OpenVipDetailsPopUp {};
struct OpenVipRewardPopUp {};
struct VipRevardRecived {};
