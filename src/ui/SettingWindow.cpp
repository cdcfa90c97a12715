/*
 * Lets the player switch music and sound and choose the interface language. Widget callbacks set
 * up in Awake pass each choice to the SettingManager, which holds the state, and the labels are
 * then written from what it reports. Opening the window rebuilds the language list, while
 * LocalizationUpdateEvent rewrites the on/off labels as long as the window is enabled.
 */
#include "ui/SettingWindow.h"

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Text.h"
#include "progression/SettingManager.h"
#include "ui/LocalizationWrapper.h"

namespace Kerfuzz::UI {

KERFUZZ_COMPONENT(SettingWindow);

using Localization::LocalizationWrapper;

void SettingWindow::Read(Engine::ComponentReader& r) {
    r.Ref("MusicButton", MusicButton);
    r.Ref("MusicText", MusicText);
    r.Ref("SoundButton", SoundButton);
    r.Ref("SoundText", SoundText);
    r.Ref("LanguageDropdown", LanguageDropdown);
    r.Ref("languageDropdownEventTrigger", languageDropdownEventTrigger);
}

void SettingWindow::InjectWindow(Engine::Container& c) { _settingManager = &c.Resolve<Setting::SettingManager>(); }

// Clears the listeners of the buttons and the dropdown before adding its own, so one click makes
// one toggle. The event trigger keeps the listeners it already has.
void SettingWindow::Awake() {
    if (MusicButton) {
        MusicButton->onClick.RemoveAllListeners();
        MusicButton->onClick.AddListener([this] { OnMusicButton(); });
    }
    if (SoundButton) {
        SoundButton->onClick.RemoveAllListeners();
        SoundButton->onClick.AddListener([this] { OnSoundButton(); });
    }
    if (LanguageDropdown) {
        LanguageDropdown->onValueChanged.RemoveAllListeners();
        LanguageDropdown->onValueChanged.AddListener([this](int index) { OnChangeLanguage(index); });
    }
    // Opening the list clicks too.
    if (languageDropdownEventTrigger && !languageDropdownEventTrigger->triggers.empty())
        languageDropdownEventTrigger->triggers.front().callback.AddListener([this](const auto&) { Tap(); });
}

void SettingWindow::OnEnable() {
    _event_manager->Subscribe<Event::LocalizationUpdateEvent>(this, &SettingWindow::UpdateTexts);
}

void SettingWindow::OnDisable() {
    _event_manager->Unsubscribe<Event::LocalizationUpdateEvent>(this, &SettingWindow::UpdateTexts);
}

// Labels and list are read afresh, since LocalizationUpdateEvent is not heard while the window is
// disabled.
void SettingWindow::Open() {
    Window::Open();
    UpdateTexts();
    UpdateLanguages();
}

void SettingWindow::Tap() { _event_manager->Send(Game_PlaySound{.Name = std::string("tap")}); }

void SettingWindow::UpdateTexts() {
    if (MusicText) MusicText->text = LocalizationWrapper::GetLoc(_settingManager->IsMusicOn() ? ON_LOC : OFF_LOC);
    if (SoundText) SoundText->text = LocalizationWrapper::GetLoc(_settingManager->IsSoundOn() ? ON_LOC : OFF_LOC);
}

void SettingWindow::UpdateLanguages() {
    if (!LanguageDropdown) return;
    LanguageDropdown->ClearOptions();
    // Options are added in the order of _langs, so option i stands for _langs[i] when
    // OnChangeLanguage gets an index.
    _langs = LocalizationWrapper::GetLanguageCodes();
    const std::string current = _settingManager->LanguageCode();
    for (size_t i = 0; i < _langs.size(); ++i) {
        LanguageDropdown->AddOptions(std::vector<std::string>{LocalizationWrapper::GetLanguageFromCode(_langs[i])});
        // Setting the value silently keeps OnChangeLanguage from running, which would store the
        // language again and play a tap at each opening.
        if (_langs[i] == current) LanguageDropdown->SetValueWithoutNotify(static_cast<int>(i));
    }
    LanguageDropdown->RefreshShownValue();
}

void SettingWindow::OnChangeLanguage(int index) {
    // With three languages 0 to 2 pass, while -1 and 3 are refused. The sign is tested first
    // because -1 cast to size_t becomes a huge number.
    if (index < 0 || static_cast<size_t>(index) >= _langs.size()) {
        Engine::Log::Warning("Language index {0} is outside the list of {1} languages", index, _langs.size());
        return;
    }
    _settingManager->SetLanguageCode(_langs[static_cast<size_t>(index)]);
    Tap();
}

void SettingWindow::OnMusicButton() {
    _settingManager->SetIsMusicOn(!_settingManager->IsMusicOn());
    // Must follow the setter, because UpdateTexts reads the new state back from the manager.
    UpdateTexts();
    Tap();
}

void SettingWindow::OnSoundButton() {
    _settingManager->SetIsSoundOn(!_settingManager->IsSoundOn());
    UpdateTexts();
    Tap();
}

}  // namespace Kerfuzz::UI
