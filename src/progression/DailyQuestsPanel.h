#pragma once
// The daily-quest screens: the menu button with its "reward waiting" mark, the panel with one row
// per task and the period's countdown, and the rows with progress, rewards and the collect button.
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "progression/DailyQuestsSaveData.h"
#include "ui/baseBtnClickHelper.h"

namespace Engine::UI {
class Button;
class Image;
class Text;
}  // namespace Engine::UI
namespace Kerfuzz {
class SpriteSetting;
}
namespace Kerfuzz::Event {
struct DailyQuestTimeEvent;
struct DailyQuestAccruingAwards;
}  // namespace Kerfuzz::Event

namespace Kerfuzz::DailyQuests {
class DailyQuestsManager;
class DailyQuestsConfig;
}  // namespace Kerfuzz::DailyQuests

namespace Kerfuzz::UI::Quest {

/// One task.
class QuestPanel : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(QuestPanel)
    Engine::UI::Text* HeaderText = nullptr;
    Engine::UI::Text* DescText = nullptr;
    glm::vec4 HeaderColor{1.0f};
    glm::vec4 DescColor{1.0f};
    glm::vec4 UnactiveColor{0.6f, 0.6f, 0.6f, 1.0f};
    Engine::GameObject* CompliteIcon = nullptr;
    Engine::GameObject* ProcessObj = nullptr;
    Engine::UI::Text* ProcessText = nullptr;
    Engine::GameObject* GotText = nullptr;
    Engine::UI::Button* GetButton = nullptr;
    Engine::GameObject* GetMarker = nullptr;
    std::string ActiveBtnSprite;
    std::string UnactiveBtnSprite;
    /// Reward cells: icon and count text, one entry per cell in each list.
    std::vector<Engine::UI::Image*> RewardIcons;
    std::vector<Engine::UI::Text*> RewardCountTexts;

    void Read(Engine::ComponentReader& r) override;
    void Inject(Engine::Container& c) override;
    void Awake() override;
    void OnDestroy() override;
    /// Shows a task; nothing for one the configuration no longer has.
    void Setting(const Save::DailyQuestData& task);
    const std::string& QuestId() const { return _id; }

private:
    void Refresh();
    void OnGet();
    void OnAccruing(Event::DailyQuestAccruingAwards& e);

    DailyQuests::DailyQuestsManager* _manager = nullptr;
    const DailyQuests::DailyQuestsConfig* _config = nullptr;
    const SpriteSetting* _spriteSetting = nullptr;
    EventManager* _eventManager = nullptr;
    std::string _id;
    bool _listening = false;
};

}  // namespace Kerfuzz::UI::Quest

namespace Kerfuzz::UI {

class DailyQuestsPanel : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(DailyQuestsPanel)
    std::vector<Quest::QuestPanel*> QuestPanels;
    Engine::UI::Text* TimerText = nullptr;
    std::vector<Engine::UI::Button*> CloseButtons;

    void Read(Engine::ComponentReader& r) override;
    void Inject(Engine::Container& c) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    /// Fills one row per current task and shows the panel.
    void Open();
    void Close();

private:
    void OnTime(Event::DailyQuestTimeEvent& e);
    DailyQuests::DailyQuestsManager* _manager = nullptr;
    EventManager* _eventManager = nullptr;
    bool _listening = false;
};

/// The menu's quest button: marks a finished, uncollected task and opens the panel.
class DailyQuestOpen : public baseBtnClickHelper {
public:
    KERFUZZ_COMPONENT_TYPE(DailyQuestOpen)
    Engine::GameObject* IconComplite = nullptr;
    DailyQuestsPanel* Panel = nullptr;

    void Read(Engine::ComponentReader& r) override;
    void Inject(Engine::Container& c) override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Check();

protected:
    void _on_click() override;

private:
    DailyQuests::DailyQuestsManager* _manager = nullptr;
    bool _subscribed = false;
};

}  // namespace Kerfuzz::UI
