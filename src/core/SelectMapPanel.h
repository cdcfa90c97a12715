#pragma once
// The level-select list (a development screen of the main menu): one entry per level of the
// level-select catalogue; playing one starts a session of that level alone.
#include <string>
#include <vector>

#include "core/ProjectInstaller.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

class EventManager;
namespace Kerfuzz::Game { class GameManager; }

namespace Kerfuzz::Level {

class LevelConfig;
class SelectMapUnit;

class SelectMapPanel : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(SelectMapPanel)

    Engine::Transform* mapsParrent = nullptr;

    void Read(Engine::ComponentReader& r) override;
    void Inject(Engine::Container& c) override;
    void Start() override;
    void PlayLevel(const std::string& levelId);
    const std::vector<SelectMapUnit*>& Maps() const { return _maps; }

private:
    LevelConfig* _level_config = nullptr;
    ProjectInstaller::Settings* _project_settings = nullptr;
    Game::GameManager* _game_manager = nullptr;
    EventManager* _event_manager = nullptr;
    std::vector<SelectMapUnit*> _maps;
};

/// A button that switches between the level-select panel and the menu's top panel.
class SelectPanelSwitch : public Engine::Component {
public:
    Engine::GameObject* selectMapPanel = nullptr;
    Engine::GameObject* topPanel = nullptr;
    void Read(Engine::ComponentReader& r) override;
    void Awake() override;
    void OnClick();

protected:
    explicit SelectPanelSwitch(bool showsPanel) : showsPanel_(showsPanel) {}

private:
    bool showsPanel_;
};

/// Shows the level-select panel and hides the menu's top panel.
class SelectLevelBtn : public SelectPanelSwitch {
public:
    KERFUZZ_COMPONENT_TYPE(SelectLevelBtn)
    SelectLevelBtn() : SelectPanelSwitch(true) {}
};

/// Hides the level-select panel and shows the top panel again.
class SelectLevelBackBtn : public SelectPanelSwitch {
public:
    KERFUZZ_COMPONENT_TYPE(SelectLevelBackBtn)
    SelectLevelBackBtn() : SelectPanelSwitch(false) {}
};

}  // namespace Kerfuzz::Level
