#pragma once
// The loading scene's slot machine: a strip of level previews sliding sideways and a large preview
// in front that changes every few seconds. When the level has loaded it fades to white and hides.
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"

class EventManager;
namespace Engine::UI {
class Image;
class RectTransform;
}  // namespace Engine::UI
namespace Kerfuzz::Level {
class LevelConfig;
}
namespace Kerfuzz::Game {
class GameManager;
}

namespace Kerfuzz::UI {

/// One picture cell of the roulette.
class RouletteElement : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(RouletteElement)
    Engine::UI::Image* Icon = nullptr;
    void Read(Engine::ComponentReader& r) override;
    Engine::UI::RectTransform& Rect() const;
    void SetPicture(const std::string& name);
};

class RouletteWindow : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(RouletteWindow)

    std::vector<RouletteElement*> MoveImeges;
    RouletteElement* Icon = nullptr;
    Engine::UI::Image* EndImage = nullptr;
    float Indent = 50;
    float TimeScale = 0.75f;
    float TimeEnd = 1;
    float TimeUpdateImage = 2;
    float Speed = 20;
    Engine::UI::RectTransform* StartPos = nullptr;
    Engine::UI::RectTransform* EndPos = nullptr;

    void Read(Engine::ComponentReader& r) override;
    void Inject(Engine::Container& c) override;
    void Start() override;
    void OnDisable() override;

    /// Music, the preview animation, the strip laid out and moving.
    void Open();
    /// The end fade; the window hides when it is over. Starts once.
    void Close();
    /// One frame of the strip.
    void Step();

    /// How many pictures the large preview has taken (for tests and the curious).
    int PreviewChanges() const { return _previewChanges; }
    bool IsClosing() const { return _closing; }

private:
    std::string GetNextImage();
    std::string GetRandomImage();
    void CreateAnim();
    void Init();
    void SetRandomPreview();

    Level::LevelConfig* _levelConfig = nullptr;
    Game::GameManager* _gameManager = nullptr;
    EventManager* _eventManager = nullptr;
    int _indexImage = -1;
    Engine::Sequence _seqAnim;
    Engine::Sequence _seqLoop;
    Engine::Sequence _seqEnd;
    bool _closing = false;
    int _previewChanges = 0;
};

}  // namespace Kerfuzz::UI
