#pragma once
// Crown tag: a few characters start with a crown; a character without one takes it by touching its
// wearer. When the clock (shown on the condition line as mm:ss) runs out, whoever wears a crown has
// finished. Crownless bots chase the player when the player wears a crown, else the nearest wearer;
// bot wearers run between their crown's way points. Fallen characters come back at a random start
// position, crown and all.
//
// Crowns beyond the number of characters stay unowned and switched off; the crowns belong to the
// level and are destroyed with it even while they ride on characters of the session.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "levels/BaseLevelController.h"
#include "levels/LevelPoint.h"

class CrownSolo;
namespace Kerfuzz::Character {
class BotController;
}
namespace Kerfuzz::Event {
struct CharacterDropEvent;
}

namespace Kerfuzz::Level {

class LevelManager;

class CrownSoloLevelController final : public BaseLevelController {
public:
    KERFUZZ_COMPONENT_TYPE(CrownSoloLevelController)

    /// Seconds between the time-out and the crowns switching off.
    static constexpr float kCrownsOffDelay = 2.0f;
    /// A chaser's destination is handed over again once its target moved this far, units.
    static constexpr float kRetargetDistance = 0.5f;

    /// One per character, in registry order; also where fallen characters reappear.
    std::vector<LevelPoint> startPositions;
    std::vector<CrownSolo*> crowns;
    /// Length of the round, seconds.
    int gameTime = 120;

    void Inject(Engine::Container& c) override;
    void Read(Engine::ComponentReader& r) override;
    void Start() override;
    void OnDestroy() override;

    void Init() override;

    /// For the player: the nearest wearer while crownless, else the start position farthest from the
    /// nearest crownless chaser.
    std::optional<glm::vec3> Goal() const override;

    void OnLevelStarted();
    void OnCharacterDrop(const Event::CharacterDropEvent& e);
    /// The clock ran out: the wearers finish.
    void FinishGameTime();

    /// Seconds left on the clock.
    int SecondsLeft() const { return _secondsLeft; }
    /// `seconds` as "mm:ss".
    static std::string FormatTime(int seconds);
    /// The crown `character` wears, or null.
    CrownSolo* CrownOf(const Character::ICharacter* character) const;
    /// The crowns still in the level (not destroyed with a character).
    std::vector<CrownSolo*> LiveCrowns() const;

private:
    Engine::Routine Countdown();
    void ChaseStep();
    void ShowTime(int seconds);
    /// The worn crown nearest to `position` whose wearer is not `except`, or null.
    CrownSolo* NearestWornCrown(const glm::vec3& position, const Character::ICharacter* except) const;

    EventManager* _event_manager = nullptr;
    std::vector<Character::BotController*> _bots;
    std::vector<uint64_t> _botIds;
    std::vector<uint64_t> _crownIds;
    std::vector<glm::vec3> _chasers;  // where the crownless characters are, this frame
    LevelManager* _levelManager = nullptr;
    int _secondsLeft = 0;
    bool _listening = false;
};

}  // namespace Kerfuzz::Level
