#pragma once
// The session's summary in the loading scene: an icon per level won (and the level lost), the
// rewards, the balances counted from before the session to now, the battle-pass bar, the offer to
// multiply the soft money, and the button back to the main menu.
//
// Every reward is credited before the window opens; the window shows balances as they were and as
// they are. Only the doubling adds money itself, at the moment it is granted.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/routines/Routines.h"
#include "engine/tween/Tween.h"

class EventManager;
namespace Engine::UI {
class Button;
class Image;
class Text;
}  // namespace Engine::UI
namespace Kerfuzz::Economy {
class EconomyManager;
}
namespace Kerfuzz::Level {
class LevelManager;
struct SeveralRewards;
}
namespace Kerfuzz::Game {
class GameManager;
}
namespace Kerfuzz::DoublingReward {
class DoublingRewardManager;
}
namespace Kerfuzz::BattlePass {
class BattlePassManager;
class BattlePassConfig;
}

namespace Kerfuzz::UI {

/// One reward line: an icon and its number.
class RewardPanel : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(RewardPanel)
    Engine::UI::Image* Icon = nullptr;
    Engine::UI::Text* CountText = nullptr;
    void Read(Engine::ComponentReader& r) override;
    void UpdateCount(int count);
    void SetActive(bool isActive) { gameObject().SetActive(isActive); }
};

/// One level of the session: its icon over its background.
class SummaryElement : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(SummaryElement)
    Engine::UI::Image* Back = nullptr;
    Engine::UI::Image* Icon = nullptr;
    void Read(Engine::ComponentReader& r) override;
    void SetActive(bool isActive) { gameObject().SetActive(isActive); }
};

/// What the battle-pass bar needs, as the battle-pass service reports it.
struct BattlePassProgress {
    int Season = -1;
    int Level = 0;
    /// Points of the season, the session's included.
    int ExpCount = 0;
    /// Points at which `level` ends: 0 for none yet, -1 past the top; one entry per level from 0.
    std::vector<int> Thresholds;
    /// The picture of the next prize; empty when none.
    std::string Prize;

    int ExpForLevel(int level) const;
    /// The level `exp` points lie in.
    int LevelOf(int exp) const;
};

/// The bar's shape: from the points before the session to the points now.
struct BattlePassBar {
    /// 0..1 of `threshold`: empty for a threshold of 0, full for -1 (past the top).
    static float Fraction(int exp, int threshold);
    /// "120/300", or the points alone when there is no threshold to show.
    static std::string Label(int exp, int threshold);

    float startFill = 0;
    std::string startText;
    /// One or two fills: the second when the points crossed into the next level.
    std::vector<float> fills;
    std::string endText;

    static BattlePassBar Of(const BattlePassProgress& progress, int sessionPoints);
};

class ResultWindow : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(ResultWindow)

    Engine::UI::Button* MainMenuButton = nullptr;
    Engine::UI::Button* AdButton = nullptr;
    Engine::GameObject* AdIcon = nullptr;
    Engine::UI::Text* SoftRewardAdText = nullptr;
    Engine::UI::Text* SoftText = nullptr;
    Engine::UI::Text* HardText = nullptr;
    RewardPanel* SoftReward = nullptr;
    RewardPanel* HardReward = nullptr;
    RewardPanel* BattlePassReward = nullptr;
    std::vector<SummaryElement*> SummaryElements;
    Engine::UI::Text* NumberBattlePassText = nullptr;
    Engine::UI::Text* PointBattlePassText = nullptr;
    Engine::UI::Image* ProgressBattlePass = nullptr;
    Engine::GameObject* PrizeObject = nullptr;
    Engine::UI::Image* PrizeImage = nullptr;
    Engine::GameObject* LockImage = nullptr;
    Engine::GameObject* Back = nullptr;
    Engine::GameObject* CharObj = nullptr;

    void Read(Engine::ComponentReader& r) override;
    void Inject(Engine::Container& c) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Shows the window and plays the presentation.
    void Open();
    /// Hides the window, Back and CharObj.
    void Close();
    void OnMainMenu();
    void OnAdButton();

    /// The window now open in the loading scene, or null (the autopilot presses its buttons).
    static ResultWindow* Current();
    /// Presses the main-menu button as a player would; false while it is not shown.
    bool PressMainMenu();
    /// Presses the doubling button; false while it is not shown.
    bool PressDoubling();

    /// The presentation's step (seconds).
    static constexpr float _timeUpdateText = 0.75f;

private:
    void OnUpdateSoft();
    void OnSoft();
    void OnHard();
    void UpdateBattlePassInfo();
    void ShowMainMenuWhenReady();
    int TotalOf(int type) const;

    Economy::EconomyManager* _economyManager = nullptr;
    BattlePass::BattlePassManager* _battlePassManager = nullptr;
    BattlePass::BattlePassConfig* _battlePassConfig = nullptr;
    Level::LevelManager* _levelManager = nullptr;
    Game::GameManager* _gameManager = nullptr;
    DoublingReward::DoublingRewardManager* _doublingRewardManager = nullptr;
    EventManager* _eventManager = nullptr;
    Engine::Container* _container = nullptr;

    Engine::Sequence _seq;
    Engine::Sequence _seqRewardAd;
    Engine::Tween _pulse;
    Engine::RoutineId _waitMain;
    std::vector<Level::SeveralRewards> _rewards;
    bool _doubled = false;
};

}  // namespace Kerfuzz::UI
