#pragma once
// The level's heads-up display: the mode's short rules, the live condition line, the start countdown
// with its start word, the finish message and the resurrection offer. Level controllers drive it with a
// handful of calls; it hides itself when the level completes. A new start or finish sequence always
// completes the running one without its callbacks, so a late start callback never fires.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/tween/Tween.h"

class EventManager;
namespace Engine {
class GameObject;
}
namespace Engine::UI {
class LocalizedText;
class RectTransform;
class Text;
}  // namespace Engine::UI
namespace Kerfuzz::Resurrection {
class ResurrectionManager;
}

namespace Kerfuzz::UI {

class ResurrectionPanel;

class LevelUI final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(LevelUI)

    /// The level mode's name (short rules), by term.
    Engine::UI::LocalizedText* ModeNameText = nullptr;
    /// The condition line (qualified counter or timer).
    Engine::UI::Text* LostPlayerText = nullptr;
    /// The countdown and the start word.
    Engine::UI::Text* MsgText = nullptr;
    /// Shown one after the other before the start word, as they are.
    std::vector<std::string> MsgStrings;
    /// Term of the start word.
    std::string StartString = "GO";
    /// Seconds per countdown step.
    float TimeMsg = 1.0f;
    /// Each countdown string travels from StartPos to EndPos; the start word pops up at EndPos.
    Engine::UI::RectTransform* StartPos = nullptr;
    Engine::UI::RectTransform* EndPos = nullptr;
    Engine::GameObject* FinishPanel = nullptr;
    /// The finish message, by term.
    Engine::UI::LocalizedText* FinishText = nullptr;
    /// Seconds before the finish message.
    float TimeDelay = 1.0f;
    /// Seconds of the finish message's pop.
    float TimeFinish = 1.0f;
    Kerfuzz::UI::ResurrectionPanel* ResurrectionPanel = nullptr;

    void Inject(Engine::Container& c) override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Read(Engine::ComponentReader& r) override;

    /// Counts down, shows the start word, starts the gameplay music, then runs `callback` (may be empty).
    void ShowStartMsg(std::function<void()> callback);
    /// Sets the mode name's term.
    void SettingLocation(const std::string& nameLocation);
    /// Sets the condition line.
    void UpdateСondition(const std::string& text);
    /// Cuts any countdown short and pops up the finish message of term `msg`.
    void FinishMsg(const std::string& msg);
    /// Opens the resurrection offer; `fihishCallback` runs when the player declines.
    void ShowResurrection(std::function<void()> fihishCallback);

    void OnCompleteLevel();

    bool IsStartRunning() const { return _seqStart.IsActive(); }

private:
    void StopSequences();

    Engine::Sequence _seqStart;
    Engine::Sequence _seqFinish;
    EventManager* _eventManager = nullptr;
    Resurrection::ResurrectionManager* _resurrectionManager = nullptr;
    bool _subscribed = false;
};

}  // namespace Kerfuzz::UI
