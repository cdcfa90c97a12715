#pragma once
// The player's settings (sound, music, interface language), kept in the local save document.
#include <string>
#include <string_view>

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

class EventManager;

namespace Kerfuzz::Save {
class SaveManager;
class SettingSaveDate;
}  // namespace Kerfuzz::Save

namespace Kerfuzz::Setting {

class SettingManager : public Engine::IInitializable {
public:
    void Inject(Engine::Container& container);
    /// Takes the settings record and applies the stored language, or stores the current one
    /// when none is stored or the stored one is not enabled.
    void Initialize() override;

    /// False while the record is missing.
    bool IsSoundOn() const;
    /// Stores and saves; no event (the sound service asks before every sound).
    void SetIsSoundOn(bool value);
    /// False while the record is missing.
    bool IsMusicOn() const;
    /// Stores, saves, then sends ChangeMusicEvent.
    void SetIsMusicOn(bool value);
    /// The stored language code; "" while the record is missing.
    std::string LanguageCode() const;
    /// An empty code does nothing; any other is stored, made current and saved.
    void SetLanguageCode(std::string_view code);

private:
    Save::SaveManager* _saveManager = nullptr;
    EventManager* _eventManager = nullptr;
    Save::SettingSaveDate* _saveDate = nullptr;
};

}  // namespace Kerfuzz::Setting
