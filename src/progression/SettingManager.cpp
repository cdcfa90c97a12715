/*
 * Keeps the player's sound, music and language choices in the live settings record that
 * SaveManager hands out. Inject must run before Initialize, which takes the record and settles the
 * language. After that the getters read the record directly, and the setters change it before
 * asking SaveManager to write it out.
 */
#include "progression/SettingManager.h"

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "progression/SaveManager.h"
#include "progression/SettingSaveDate.h"
#include "ui/LocalizationWrapper.h"

namespace Kerfuzz::Setting {

using Localization::LocalizationWrapper;

void SettingManager::Inject(Engine::Container& container) {
    _saveManager = &container.Resolve<Save::SaveManager>();
    _eventManager = &container.Resolve<EventManager>();
}

void SettingManager::Initialize() {
    _saveDate = _saveManager->GetSaveData<Save::SettingSaveDate>();
    Engine::Log::Info("SettingManager initialized");
    if (!_saveDate) return;
    if (!_saveDate->LanguageCode.empty() && LocalizationWrapper::IsLanguageCodeEnabled(_saveDate->LanguageCode)) {
        LocalizationWrapper::SetCurLanguageCode(_saveDate->LanguageCode);
        return;
    }
    // Going through the setter also saves the fallback: with a stored code that is not enabled and
    // "en" current, the record becomes "en".
    SetLanguageCode(LocalizationWrapper::CurLanguageCode());
}

bool SettingManager::IsSoundOn() const { return _saveDate && _saveDate->IsSound; }

void SettingManager::SetIsSoundOn(bool value) {
    if (!_saveDate) return;
    _saveDate->IsSound = value;
    _saveManager->ForceSave();
}

bool SettingManager::IsMusicOn() const { return _saveDate && _saveDate->IsMusic; }

void SettingManager::SetIsMusicOn(bool value) {
    if (!_saveDate) return;
    _saveDate->IsMusic = value;
    _saveManager->ForceSave();
    // Sent after the record has changed, so a listener that asks IsMusicOn gets the new value.
    _eventManager->Send(Event::ChangeMusicEvent{value});
}

std::string SettingManager::LanguageCode() const { return _saveDate ? _saveDate->LanguageCode : std::string(); }

void SettingManager::SetLanguageCode(std::string_view code) {
    if (code.empty() || !_saveDate) return;
    _saveDate->LanguageCode = std::string(code);
    LocalizationWrapper::SetCurLanguageCode(code);
    _saveManager->ForceSave();
}

}  // namespace Kerfuzz::Setting
