/*
 * Fills the level-select list once at Start and launches the level whose entry is played. Each
 * catalogue entry is matched with its common description, and a copy of the template is set up
 * with a callback that leads back to PlayLevel. The two buttons share one base class and differ
 * only in the flag they pass to it.
 */
#include "core/SelectMapPanel.h"

#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/LevelConfig.h"
#include "core/SelectMapUnit.h"
#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"
#include "engine/ui/Button.h"

namespace Kerfuzz::Level {

KERFUZZ_COMPONENT(SelectMapPanel);
KERFUZZ_COMPONENT(SelectLevelBtn);
KERFUZZ_COMPONENT(SelectLevelBackBtn);

void SelectMapPanel::Read(Engine::ComponentReader& r) { r.Ref("mapsParrent", mapsParrent, true); }

void SelectMapPanel::Inject(Engine::Container& c) {
    _level_config = &c.Resolve<LevelConfig>();
    _project_settings = &c.Resolve<ProjectInstaller::Settings>();
    _game_manager = &c.Resolve<Game::GameManager>();
    _event_manager = &c.Resolve<EventManager>();
}

void SelectMapPanel::Start() {
    const Engine::Prefab prefab = Engine::Prefab::Load(_project_settings->SelectMapUnitPrefab);
    if (!prefab.valid()) {
        Engine::Log::Error("SelectMapPanel on '{0}': the entry template '{1}' can't be loaded", gameObject().Path(),
                           _project_settings->SelectMapUnitPrefab);
        return;
    }
    for (const auto& solo : _level_config->LevelSoloInfos) {
        // An entry whose id has no common description is skipped with an error, so one bad id
        // doesn't cost the rest of the list.
        const CommonLevelInfo* info = _level_config->GetCommonInfo(solo.IdLevel);
        if (!info) {
            Engine::Log::Error("Level Info isn't find!!!");
            continue;
        }
        Engine::GameObject* copy = Engine::Instantiate(prefab, mapsParrent);
        SelectMapUnit* unit = copy ? copy->GetComponent<SelectMapUnit>() : nullptr;
        if (!unit) {
            Engine::Log::Error("SelectMapPanel: the template '{0}' has no SelectMapUnit", prefab.name);
            continue;
        }
        // The callback captures this panel, so the panel must live as long as its entries can call
        // it.
        unit->Init(*info, [this](const std::string& id) { PlayLevel(id); });
        _maps.push_back(unit);
    }
}

void SelectMapPanel::PlayLevel(const std::string& levelId) {
    _event_manager->Send(Game_PlaySound{.Name = std::string("tap")});
    // The mode is set first, so that StartLevel already runs with SoloMap in force.
    _game_manager->SetGameMode(Game::GameMode::SoloMap);
    _game_manager->StartLevel(levelId);
}

void SelectPanelSwitch::Read(Engine::ComponentReader& r) {
    r.Ref("selectMapPanel", selectMapPanel, true);
    r.Ref("topPanel", topPanel);
}

void SelectPanelSwitch::Awake() {
    if (auto* button = GetComponent<Engine::UI::Button>()) button->onClick.AddListener([this] { OnClick(); });
    else Engine::Log::Error("'{0}' needs a Button for {1}", gameObject().Path(), TypeName());
}

void SelectPanelSwitch::OnClick() {
    // The two objects always get opposite states: a flag of true shows the map panel and hides the
    // top one, false does the reverse. Either reference may be null and is then left out.
    if (selectMapPanel) selectMapPanel->SetActive(showsPanel_);
    if (topPanel) topPanel->SetActive(!showsPanel_);
}

}  // namespace Kerfuzz::Level
