#pragma once
// The battle-pass screens: the window with its ladder of one cell per level from 2 up, the cells
// themselves (pooled), and the small progress widget with level, points and bar.
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/di/MemoryPool.h"
#include "engine/tween/Tween.h"
#include "progression/BattlePassConfig.h"
#include "ui/Window.h"
#include "ui/baseBtnClickHelper.h"

namespace Engine::UI {
class Image;
class Text;
}  // namespace Engine::UI
namespace Kerfuzz {
class SpriteSetting;
}
namespace Kerfuzz::Skins {
class SkinsConfig;
}

namespace Kerfuzz::BattlePass {

class BattlePassManager;

/// One rung of the ladder.
class BattlePassElementUI : public UI::baseBtnClickHelper {
public:
    KERFUZZ_COMPONENT_TYPE(BattlePassElementUI)

    /// Cells of the cell template; spawning one sets it up for a rung and its level.
    class Pool : public Engine::MemoryPool<BattlePassElementUI, const BattlePassElement&, int> {
    protected:
        void OnCreated(BattlePassElementUI& cell) override;
        void OnSpawned(BattlePassElementUI& cell, const BattlePassElement& element, int level) override;
    };

    Engine::UI::Image* image = nullptr;
    Engine::GameObject* lockedObj = nullptr;
    Engine::UI::Text* count = nullptr;
    Engine::UI::Text* levelLable = nullptr;
    glm::vec4 lockLevelColor{0.6f, 0.6f, 0.6f, 1.0f};
    glm::vec4 unlockLevelColor{1.0f};
    std::vector<Engine::GameObject*> selectedObj;
    std::vector<Engine::UI::Image*> selectionImages;
    glm::vec4 selectionColor{1.0f, 0.85f, 0.3f, 1.0f};
    glm::vec4 normalColor{1.0f};
    Engine::GameObject* openBg = nullptr;
    Engine::GameObject* lockedBg = nullptr;
    Engine::UI::Image* progressImage = nullptr;
    Engine::GameObject* progressImageParrent = nullptr;
    Engine::Transform* toScale = nullptr;
    Engine::UI::Image* bgLevel = nullptr;
    std::string lockLevelSprite;
    std::string unlockLevelSprite;

    void Read(Engine::ComponentReader& r) override;
    void Inject(Engine::Container& c) override;
    void OnDestroy() override;

    void Init(const BattlePassElement& element, int level);
    void SelectElement();
    void OnElementSelected();
    int Level() const { return _level; }
    bool IsSelected() const;

protected:
    void _on_click() override { SelectElement(); }

private:
    BattlePassElement _data;
    int _level = 0;
    Engine::Tween _pulse;
    BattlePassManager* _battlePassManager = nullptr;
    const BattlePassConfig* _battlePassConfig = nullptr;
    const Skins::SkinsConfig* _skinsConfig = nullptr;
    const SpriteSetting* _spriteSetting = nullptr;
    Pool* _pool = nullptr;
    bool _listening = false;
};

/// The battle-pass window: the ladder, built once from the player's season.
class BattlePassPanel : public UI::Window {
public:
    KERFUZZ_COMPONENT_TYPE(BattlePassPanel)
    Engine::Transform* bpElementsParrent = nullptr;

    UI::MainSceneWindows Type() const override { return UI::MainSceneWindows::BattlePass; }
    void Read(Engine::ComponentReader& r) override;
    void Start() override;
    void OnDestroy() override;
    const std::vector<BattlePassElementUI*>& Cells() const { return _cells; }

protected:
    void InjectWindow(Engine::Container& c) override;

private:
    const BattlePassConfig* _config = nullptr;
    BattlePassManager* _battlePassManager = nullptr;
    BattlePassElementUI::Pool* _pool = nullptr;
    std::vector<BattlePassElementUI*> _cells;
};

/// Level, points and the bar towards the next level.
class BattlePassVidgetPanel : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(BattlePassVidgetPanel)
    Engine::UI::Image* FillAmountExp = nullptr;
    Engine::UI::Text* LevelText = nullptr;
    Engine::UI::Text* ExpText = nullptr;

    void Read(Engine::ComponentReader& r) override;
    void Inject(Engine::Container& c) override;
    void Start() override;
    void OnDestroy() override;
    void UpdatePointSeason();

private:
    EventManager* _eventManager = nullptr;
    const BattlePassConfig* _config = nullptr;
    BattlePassManager* _battlePassManager = nullptr;
    bool _listening = false;
};

/// The fill of the bar within level `level`: 0..1, full at the top level and for a level of no width.
float LevelProgress(const BattlePassConfig& config, int season, int level, int points);

}  // namespace Kerfuzz::BattlePass
