#pragma once
// The resurrection offer shown after the player is eliminated: continue by spending a token, or by
// watching an advertisement when no token is left; closing it eliminates the player as usual. Each
// choice counts once: a second press on either button does nothing.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

class EventManager;
namespace Engine::UI {
class Button;
class Image;
class LocalizedText;
class Text;
}  // namespace Engine::UI
namespace Kerfuzz {
class SpriteSetting;
}
namespace Kerfuzz::Resurrection {
class ResurrectionManager;
}

namespace Kerfuzz::UI {

class ResurrectionPanel final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(ResurrectionPanel)

    Engine::UI::Button* CloseButton = nullptr;
    Engine::UI::Button* ApplyButton = nullptr;
    /// "Use token" or "Watch ad", by term.
    Engine::UI::LocalizedText* ApplyText = nullptr;
    Engine::UI::Text* TokenCountText = nullptr;
    Engine::UI::Image* ApplyIcon = nullptr;

    void Inject(Engine::Container& c) override;
    void Read(Engine::ComponentReader& r) override;

    /// Shows the offer; `closeAction` runs (once) when the player declines.
    void Open(std::function<void()> closeAction);
    void OnApplyButton();
    void OnCloseButton();

    bool IsDecided() const { return _closed || _applied; }

private:
    std::function<void()> _closeAction;
    bool _closed = false;
    bool _applied = false;
    Resurrection::ResurrectionManager* _resurrectionManager = nullptr;
    SpriteSetting* _spriteSetting = nullptr;
    EventManager* _event_manager = nullptr;
};

}  // namespace Kerfuzz::UI
