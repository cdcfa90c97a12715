#pragma once
// The elimination screen between levels: every character of the level stands on its own trapdoor,
// the eliminated ones drop one after another in random order while the counter of the remaining runs
// down, then the qualified cells light up. At the end the game flow learns whether the player
// qualified. It opens once per level, and hands over once.
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "characters/CharactersManager.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/tween/Tween.h"

class EventManager;
namespace Engine {
class Camera;
class GameObject;
class Material;
class MeshRenderer;
class Transform;
}  // namespace Engine
namespace Engine::UI {
class Image;
class Text;
}  // namespace Engine::UI
namespace Kerfuzz::Game {
class GameManager;
}
namespace Kerfuzz::Level {
class LevelManager;
}
namespace Kerfuzz::Event {
struct CompleteLevelEvent;
}

namespace Kerfuzz::Dropout {

class DropoutElement;

/// A cell's look: a material by name, or a plain colour ("NormalMaterial": [r, g, b, a]).
struct CellLook {
    std::shared_ptr<Engine::Material> material;
    std::optional<glm::vec4> color;
    void Apply(Engine::MeshRenderer& mesh) const;
};

class DropoutController final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(DropoutController)

    static constexpr const char* REMAIN_STR = "Game.Dropout.Remain";
    static constexpr const char* QUALIFIED_STR = "Game.Dropout.Qualified";
    /// Seconds of the pauses and moves of the screen's sequence.
    static constexpr float START_PAUSE = 1.5f;
    static constexpr float CAMERA_MOVE = 1.5f;
    static constexpr float DISCHARGE_TIME = 0.08f;
    static constexpr float PULL_TIME = 0.07f;
    static constexpr float END_PAUSE = 1.5f;

    Engine::GameObject* DropObj = nullptr;
    /// One per registry entry, in registry order.
    std::vector<DropoutElement*> DropoutElements;
    CellLook NormalMaterial;
    CellLook WinMaterial;
    /// From a cell's character spot to where a dropped character is pulled.
    glm::vec3 CharDisc{0.0f, -2.0f, 0.0f};
    Engine::UI::Text* LostText = nullptr;
    Engine::UI::Image* LostBack = nullptr;
    glm::vec4 NormalBackColor{0.2f, 0.2f, 0.25f, 0.8f};
    glm::vec4 QualifiedBackColor{0.2f, 0.7f, 0.3f, 0.9f};
    Engine::Camera* Camera = nullptr;
    Engine::Transform* EndPosCamera = nullptr;
    /// Camera offset from the player's spot at the start.
    glm::vec3 DistanceToChar{0.0f, 1.5f, -4.0f};
    Engine::GameObject* PostGameBack = nullptr;

    void Inject(Engine::Container& c) override;
    void Read(Engine::ComponentReader& r) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnCompleteLevel(const Event::CompleteLevelEvent& e);
    /// Shows the row and plays the screen (once).
    void Open();
    void CreateAnim();
    void UpdateText();

    int CountChars() const { return _countChars; }
    bool IsOpen() const { return _isOpen; }
    bool HandedOver() const { return _handedOver; }

private:
    void HandOver();

    std::vector<Character::CharactersManager::Entry> _characters;
    std::vector<DropoutElement*> _drops;
    std::vector<DropoutElement*> _winChars;
    int _countChars = 0;
    Engine::Sequence _seq;
    bool _isWin = false;
    bool _isOpen = false;
    bool _handedOver = false;
    bool _subscribed = false;

    EventManager* _eventManager = nullptr;
    Character::CharactersManager* _charactersManager = nullptr;
    Game::GameManager* _gameManager = nullptr;
    Level::LevelManager* _levelManager = nullptr;
};

}  // namespace Kerfuzz::Dropout
