#include "core/ProjectInstaller.h"

#include "characters/CharacterMovementSystem.h"
#include "characters/CharactersManager.h"
#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "engine/di/Container.h"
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
#include "ui/WindowManager.h"

namespace Kerfuzz {

void from_json(const nlohmann::json& j, ProjectInstaller::Settings& s) {
    Engine::JsonReadField(j, "SelectMapUnitPrefab", s.SelectMapUnitPrefab);
    Engine::JsonReadField(j, "BattlePassElementUI", s.BattlePassElementUI);
    Engine::JsonReadField(j, "BPRewardPopupPrefab", s.BPRewardPopupPrefab);
}

void ProjectInstaller::InstallBindings(Engine::Container& c) {
    // Initialize runs in this order: the save service must have loaded before anyone reads a record.
    c.BindSingle<EventManager>();
    c.BindSingle<ConfigLoader>();
    c.BindSingle<IAP::InAppManager>();
    c.BindSingle<UI::WindowManager>();
    c.BindSingle<Save::SaveManager>();
    c.BindSingle<TimeUtils::TimeManager>();
    c.BindSingle<Setting::SettingManager>();
    c.BindSingle<Ad::AdManager>();
    c.BindSingle<Economy::EconomyManager>();
    c.BindSingle<Analytics::AnalyticDataManager>();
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
    c.BindFactory<TimeUtils::Timer::Factory>();
    // The battle-pass view pools join here once the battle-pass screens exist.
}

}  // namespace Kerfuzz
