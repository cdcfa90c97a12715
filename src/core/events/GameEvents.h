#pragma once
// Events of the game flow, levels, economy, shop, quests, ads and settings (namespace Kerfuzz::Event).
#include <string>

namespace Kerfuzz::Character {
class ICharacter;
}

namespace Kerfuzz::Event {

// ---- level flow ----
/// A level scene has finished loading.
struct LevelLoad {};
/// The level information window closed; the level may count down.
struct LevelReady {};
/// The countdown ended; characters may move.
struct StartLevel {};
/// The level decided who finished.
struct FinishLevel {
    bool IsWin = false;  ///< the player qualified
};
/// The finish pause is over (or a resurrection was declined).
struct CompleteLevelEvent {
    bool IsWin = false;
};
/// A session has started.
struct SessionLevelStartEvent {};
/// One level of the session has started.
struct SessionOneLevelStartEvent {};
/// The session was won.
struct SessionWinEvent {};
/// A character fell into a drop trigger.
struct CharacterDropEvent {
    ::Kerfuzz::Character::ICharacter* Character = nullptr;
};
/// The player was resurrected.
struct ResurrectionEvent {};
/// The player used an emotion.
struct EmotionUseEvent {};

// ---- economy and battle pass ----
struct SoftMoneyUpdateEvent {};
struct HardMoneyUpdateEvent {};
/// Battle-pass points were added.
struct ExpSeasonBattlePassEvent {};
struct LevelSeasonBattlePassEvent {};

// ---- shop and ads ----
struct SoftRewardUpdateEvent {};
struct PackUpdateEvent {};
struct RegularProductsUpdateEvent {};
/// Time left until the regular shop offer rotates.
struct RegularTimerUpdateEvent {
    float Time = 0.0f;  ///< seconds
};
struct DoublingRewardEvent {};
struct ShowInterstitialAdEvent {};
struct ShowRewardedAdEvent {};

// ---- daily quests ----
/// Time left until the daily quests renew.
struct DailyQuestTimeEvent {
    float Time = 0.0f;  ///< seconds
};
/// A quest's award was handed out.
struct DailyQuestAccruingAwards {
    std::string Id;  ///< quest id
};
struct DailyQuestUpdateEvent {};

// ---- settings, device and services ----
struct ChangeMusicEvent {
    bool IsOn = false;
};
struct ChangeOrientationEvent {};
/// The trusted time was established.
struct DateTimeSettingEvent {};
/// The language or the translations changed.
struct LocalizationUpdateEvent {};
struct OpenGDPRAcceptEvent {};
struct GDPRAcceptEvent {};
struct RateUsOpenEvent {};
struct RateUsDecisionEvent {};

}  // namespace Kerfuzz::Event
