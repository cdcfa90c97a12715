/*
 * Registers the game's services, one factory and two view pools with the container. The services
 * go in as single instances in start-up order. The pools get callbacks that load a template by its
 * name from the settings and place the new view under one shared holder object, which is created
 * on first use.
 */
#include "core/ProjectInstaller.h"

#include "characters/CharacterMovementSystem.h"
#include "characters/CharactersManager.h"
#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "progression/BattlePassPanel.h"
#include "progression/BattlePassRewardPopup.h"
#include "engine/io/JsonFields.h"
#include "monetisation/AdManager.h"
#include "monetisation/AnalyticDataManager.h"
#include "monetisation/ConfigLoader.h"
#include "monetisation/DoublingRewardManager.h"
#include "monetisation/InAppManager.h"
#include "monetisation/RateUsManager.h"
#include "monetisation/ResurrectionManager.h"
#include "monetisation/VipManager.h"
#include "presentation/SoundsManager.h"
#include "progression/BattlePassManager.h"
#include "progression/DailyQuestsManager.h"
#include "progression/EconomyManager.h"
#include "progression/PlayerManager.h"
#include "progression/SaveManager.h"
#include "progression/SettingManager.h"
#include "progression/ShopManager.h"
#include "progression/SkinsManager.h"
#include "progression/TimeManager.h"
#include "progression/Timer.h"
#include "ui/LocalizationWrapper.h"
#include "progression/DesktopSettings.h"
#include "ui/WindowManager.h"

namespace Kerfuzz {

// The fields are prefab names, not loaded objects: SelectMapPanel loads the first one, and the
// pool callbacks below load the other two.
void from_json(const nlohmann::json& j, ProjectInstaller::Settings& s) {
    Engine::JsonReadField(j, "SelectMapUnitPrefab", s.SelectMapUnitPrefab);
    Engine::JsonReadField(j, "BattlePassElementUI", s.BattlePassElementUI);
    Engine::JsonReadField(j, "BPRewardPopupPrefab", s.BPRewardPopupPrefab);
}

namespace {

// Pooled views wait in a holder that outlives scene changes, over every other canvas; the ladder's
// cells move into the window that shows them (and are dropped from the pool when it goes).
Engine::Transform* ViewHolder() {
    static uint64_t holderId = 0;
    static Engine::GameObject* holderObject = nullptr;
    // The id is checked before the pointer is used, because the pointer would dangle once the
    // holder is destroyed. On the first call the id is 0, so the holder is built; if it dies
    // later, the next call builds a new one. Both statics must be updated together.
    if (holderId && Engine::World::Get().IsAlive(holderId)) return &holderObject->transform();
    Engine::GameObject& holder = Engine::GameObject::Create("PooledViews");
    Engine::DontDestroyOnLoad(holder);
    Engine::UI::RectTransform::Of(holder);
    auto& canvas = holder.AddComponent<Engine::UI::Canvas>();
    canvas.referenceResolution = {1280.0f, 720.0f};
    canvas.sortingOrder = 50;
    holderId = holder.id();
    holderObject = &holder;
    return &holder.transform();
}

// Returns null when the template can't be loaded or has no View component on its root object. The
// holder is only requested for a valid template.
template <class View>
View* MakeView(const std::string& prefabName) {
    const Engine::Prefab prefab = Engine::Prefab::Load(prefabName);
    Engine::GameObject* go = prefab.valid() ? Engine::Instantiate(prefab, ViewHolder()) : nullptr;
    return go ? go->GetComponent<View>() : nullptr;
}

}  // namespace

void ProjectInstaller::InstallBindings(Engine::Container& c) {
    // Initialize runs in this order: the save service must have loaded before anyone reads a record.
    c.BindSingle<EventManager>();
    c.BindSingle<ConfigLoader>();
    c.BindSingle<IAP::InAppManager>();
    c.BindSingle<UI::WindowManager>();
    // The services bound above this line initialize before the records are loaded, so their
    // Initialize must not depend on saved data.
    c.BindSingle<Save::SaveManager>();
    c.BindSingle<TimeUtils::TimeManager>();
    c.BindSingle<Setting::SettingManager>();
    c.BindSingle<Ad::AdManager>();
    c.BindSingle<Economy::EconomyManager>();
    c.BindSingle<Analytics::AnalyticDataManager>();
    // LevelManager stands ahead of services it resolves, such as PlayerManager and
    // BattlePassManager. That works because its Initialize only logs; start-up work added there
    // could not count on those services being initialized.
    c.BindSingle<Level::LevelManager>();
    c.BindSingle<Game::GameManager>();
    c.BindSingle<Character::CharactersManager>();
    c.BindSingle<Skins::SkinsManager>();
    c.BindSingle<Player::PlayerManager>();
    c.BindSingle<Resurrection::ResurrectionManager>();
    c.BindSingle<BattlePass::BattlePassManager>();
    c.BindSingle<DailyQuests::DailyQuestsManager>();
    c.BindSingle<Shop::ShopManager>();
    c.BindSingle<DoublingReward::DoublingRewardManager>();
    c.BindSingle<SoundsManager>();
    c.BindSingle<Vip::VipManager>();
    c.BindSingle<Character::CharacterMovementSystem>();
    c.BindSingle<RateUs::RateUsManager>();
    c.BindSingle<Localization::LocalizationWrapper>();
    c.BindSingle<Setting::DesktopSettings>();  // the desktop's own settings, after the game's services
    c.BindFactory<TimeUtils::Timer::Factory>();
    // The battle-pass views: cells for the ladder and the reward popups, made from their templates.
    c.BindPool<BattlePass::BattlePassElementUI::Pool>(30, [&c] {
        return MakeView<BattlePass::BattlePassElementUI>(c.Resolve<Settings>().BattlePassElementUI);
    });
    c.BindPool<BattlePassRewardPopup::Pool>(2, [&c] {
        return MakeView<BattlePassRewardPopup>(c.Resolve<Settings>().BPRewardPopupPrefab);
    });
}

}  // namespace Kerfuzz
