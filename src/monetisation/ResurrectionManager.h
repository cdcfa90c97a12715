#pragma once
// Resurrection after elimination: once per session the eliminated player may continue, paying with a
// stored token or, with none left, by watching a rewarded advertisement. A resurrection restarts the
// level through the game flow.
#include <cstdint>

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

class EventManager;
namespace Kerfuzz::Economy {
class EconomyManager;
}
namespace Kerfuzz::Ad {
class AdManager;
}
namespace Kerfuzz::Game {
class GameManager;
}
namespace Kerfuzz::Save {
class SaveManager;
class ResurrectionSaveData;
}  // namespace Kerfuzz::Save

namespace Kerfuzz::Resurrection {

class ResurrectionManager : public Engine::IInitializable {
public:
    void Inject(Engine::Container& c);
    void Initialize() override;

    /// An advertisement resurrection was used in this session.
    bool IsUseAdResurrectionInGame() const { return _isUseAdResurrectionInGame; }
    /// A resurrection is still allowed in this session (and the feature is on).
    bool IsUseResurrection() const;
    /// Allowed, and a token or a ready rewarded ad can pay for it.
    bool IsPossibly() const;
    /// No token left: the offer asks for an advertisement.
    bool IsUseAd() const { return CountToken() <= 0; }
    int32_t CountToken() const;
    /// Adds `token` (may be negative) unless the count would fall below 0; saves either way.
    void AddRespawnTokens(int32_t token);
    /// Spends a token and restarts the level; false (nothing spent) without a token, when this
    /// session's resurrection is used, or while an advertisement resurrection is under way.
    bool TryUseToken();
    /// Shows a rewarded ad that restarts the level when watched; false when none could start.
    bool TryUseAdReward();

private:
    void OnSessionStart();
    void Resurrect();

    EventManager* _eventManager = nullptr;
    Economy::EconomyManager* _economyManager = nullptr;
    Ad::AdManager* _adManager = nullptr;
    Game::GameManager* _gameManager = nullptr;
    Save::SaveManager* _saveManager = nullptr;
    Save::ResurrectionSaveData* _saveData = nullptr;
    bool _isUseAdResurrectionInGame = false;
    bool _isUseResurrection = true;
    bool _adPending = false;
};

}  // namespace Kerfuzz::Resurrection
