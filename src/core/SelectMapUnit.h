#pragma once
// One entry of the level-select list: the level's name, rules, preview and a play button.
#include <functional>
#include <string>

#include "core/LevelConfig.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

namespace Engine::UI {
class LocalizedText;
class Image;
class Button;
}  // namespace Engine::UI

namespace Kerfuzz::Level {

class SelectMapUnit : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(SelectMapUnit)

    Engine::UI::LocalizedText* lable = nullptr;
    Engine::UI::LocalizedText* description = nullptr;
    Engine::UI::Image* image = nullptr;
    Engine::UI::Button* playBtn = nullptr;

    void Read(Engine::ComponentReader& r) override;
    /// Shows `level` and makes the play button call `onPlayClick` with its id.
    void Init(const CommonLevelInfo& level, std::function<void(const std::string&)> onPlayClick);
};

}  // namespace Kerfuzz::Level
