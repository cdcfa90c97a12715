/*
 * Shows the current level's description and holds the player there until loading is complete.
 * Awake hides the close button, Start fills in the texts and starts a routine, and the routine
 * reveals the button once GameManager reports the load done. OnClose then hides the window and
 * tells GameManager, so the button's visibility is what keeps a player from closing too early.
 */
#include "presentation/InfoLevelWindow.h"

#include <string>

#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/LevelConfig.h"
#include "core/LevelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"
#include "engine/routines/Routines.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/Text.h"
#include "presentation/UpperText.h"

namespace Kerfuzz::UI {

KERFUZZ_COMPONENT(InfoLevelWindow);

void InfoLevelWindow::Inject(Engine::Container& c) {
    _levelManager = &c.Resolve<Level::LevelManager>();
    _levelConfig = &c.Resolve<Level::LevelConfig>();
    _gameManager = &c.Resolve<Game::GameManager>();
    _event_manager = &c.Resolve<EventManager>();
}

void InfoLevelWindow::Read(Engine::ComponentReader& r) {
    r.Ref("NameText", NameText);
    r.Ref("IconLevel", IconLevel);
    r.Ref("DescText", DescText);
    r.Ref("CloseButton", CloseButton);
}

void InfoLevelWindow::Awake() {
    if (!CloseButton) return;
    CloseButton->onClick.AddListener([this] { OnClose(); });
    // Hidden before the first frame; WaitLevelLoad is the one that shows it again.
    CloseButton->gameObject().SetActive(false);
}

namespace {
// An empty term shows nothing (rather than the missing-translation mark).
void SetTerm(Engine::UI::LocalizedText* text, const std::string& term) {
    // The order matters: the new term is set, then upper-cased, and an empty term is cleared last
    // so nothing written by the earlier steps remains.
    if (!text) return;
    text->SetTerm(term);
    if (auto* upper = text->GetComponent<UpperText>()) upper->ToUpper();
    if (term.empty())
        if (auto* t = text->GetComponent<Engine::UI::Text>()) t->text.clear();
}
}  // namespace

void InfoLevelWindow::Start() {
    gameObject().SetActive(true);
    // Null when the config, the level manager or the catalogue entry is absent; the lines below
    // then fall back to empty strings.
    const Level::CommonLevelInfo* info =
        _levelConfig && _levelManager ? _levelConfig->GetCommonInfo(_levelManager->CurLevel()) : nullptr;
    // A level missing from the catalogue shows empty texts.
    SetTerm(NameText, info ? info->LevelName : std::string());
    SetTerm(DescText, info ? info->DescRulse : std::string());
    if (IconLevel) IconLevel->SetSprite(info ? info->Preview : std::string());
    Engine::Routines::Start(this, WaitLevelLoad());
}

// Checks once per frame. If loading is already complete, the loop is skipped and the button
// appears without waiting a frame.
Engine::Routine InfoLevelWindow::WaitLevelLoad() {
    while (!_gameManager || !_gameManager->IsLevelLoadComplete()) co_await Engine::NextFrame();
    if (CloseButton) CloseButton->gameObject().SetActive(true);
}

// Checks the hierarchy and not just the objects' own flags, so a hidden parent also counts as not
// closable.
bool InfoLevelWindow::CanClose() const {
    return !_closed && gameObject().activeInHierarchy() && CloseButton && CloseButton->gameObject().activeInHierarchy();
}

void InfoLevelWindow::OnClose() {
    if (_closed) return;
    // Set before anything else happens, so a second tap or a nested call can't report the closing
    // to GameManager twice.
    _closed = true;
    gameObject().SetActive(false);
    if (_gameManager) _gameManager->InfoWindowShow();
    if (_event_manager) _event_manager->Send(Game_PlaySound{.Name = std::string("tap")});
}

}  // namespace Kerfuzz::UI
