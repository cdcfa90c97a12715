#pragma once
// The settings window: music and sound switches and the interface language.
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "ui/Window.h"

namespace Engine::UI {
class Button;
class Text;
class Dropdown;
class EventTrigger;
}  // namespace Engine::UI
namespace Kerfuzz::Setting {
class SettingManager;
}

namespace Kerfuzz::UI {

class SettingWindow : public Window {
public:
    KERFUZZ_COMPONENT_TYPE(SettingWindow)
    static constexpr const char* ON_LOC = "On";
    static constexpr const char* OFF_LOC = "Off";

    Engine::UI::Button* MusicButton = nullptr;
    Engine::UI::Text* MusicText = nullptr;
    Engine::UI::Button* SoundButton = nullptr;
    Engine::UI::Text* SoundText = nullptr;
    Engine::UI::Dropdown* LanguageDropdown = nullptr;
    Engine::UI::EventTrigger* languageDropdownEventTrigger = nullptr;

    MainSceneWindows Type() const override { return MainSceneWindows::Settings; }
    void Read(Engine::ComponentReader& r) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    using Window::Open;
    void Open() override;

    void OnMusicButton();
    void OnSoundButton();
    /// Takes the language at `index` of the shown list; an index outside it changes nothing.
    void OnChangeLanguage(int index);
    const std::vector<std::string>& Langs() const { return _langs; }

protected:
    void InjectWindow(Engine::Container& c) override;

private:
    void UpdateTexts();
    void UpdateLanguages();
    void Tap();

    Setting::SettingManager* _settingManager = nullptr;
    std::vector<std::string> _langs;
};

}  // namespace Kerfuzz::UI
