#pragma once
// The popup shown for each prize handed out (battle-pass levels, skins of shop packs): the prize's
// picture and count, and for a skin its name, rarity and a button to wear it. Popups come from a
// pool, so several can be open at once; each closes on its own.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/di/MemoryPool.h"
#include "progression/BattlePassConfig.h"

class EventManager;
namespace Engine::UI {
class Button;
class Image;
class Text;
}  // namespace Engine::UI
namespace Kerfuzz {
class SpriteSetting;
}
namespace Kerfuzz::Skins {
class SkinsConfig;
class SkinsManager;
}  // namespace Kerfuzz::Skins
namespace Kerfuzz::Player {
class PlayerManager;
}

class BattlePassRewardPopup : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(BattlePassRewardPopup)

    /// Popups of the reward template; spawning one shows it with the prize.
    class Pool : public Engine::MemoryPool<BattlePassRewardPopup, const Kerfuzz::BattlePass::BattlePassElement&> {
    protected:
        void OnCreated(BattlePassRewardPopup& popup) override;
        void OnSpawned(BattlePassRewardPopup& popup, const Kerfuzz::BattlePass::BattlePassElement& reward) override;
        void OnDespawned(BattlePassRewardPopup& popup) override;
    };

    Engine::UI::Text* headerLable = nullptr;
    Engine::UI::Text* rarityText = nullptr;
    Engine::UI::Image* rarityBack = nullptr;
    Engine::UI::Image* rewardIcon = nullptr;
    Engine::UI::Text* countLable = nullptr;
    Engine::UI::Button* equipBtn = nullptr;
    Engine::UI::Button* closeBtn = nullptr;
    Engine::UI::Button* GetBtn = nullptr;

    void Read(Engine::ComponentReader& r) override;
    void Inject(Engine::Container& c) override;

    /// Shows the popup for `reward` (a copy is kept: callers may pass a temporary).
    void OnGetReward(const Kerfuzz::BattlePass::BattlePassElement& reward);
    /// Back to the pool, hidden.
    void Close();
    /// Wears the skin prize and closes.
    void EquipCurReward();
    const Kerfuzz::BattlePass::BattlePassElement& CurReward() const { return _cur_reward; }

private:
    void PlaySound(const char* name);

    Kerfuzz::BattlePass::BattlePassElement _cur_reward;
    const Kerfuzz::Skins::SkinsConfig* _skinsConfig = nullptr;
    Kerfuzz::Skins::SkinsManager* _skinsManager = nullptr;
    EventManager* _eventManager = nullptr;
    Kerfuzz::Player::PlayerManager* _playerManager = nullptr;
    const Kerfuzz::SpriteSetting* _spriteSetting = nullptr;
    Pool* _pool = nullptr;
    bool _open = false;
};
