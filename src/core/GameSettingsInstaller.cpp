/*
 * Reads each configuration object from its own JSON file and binds it in the container as a ready
 * instance. InstallBindings is a plain list of type and file pairs, and BindConfig does the same
 * two steps for each: load, then bind. Classes that resolve one of these types need this installer
 * to have run first.
 */
#include "core/GameSettingsInstaller.h"

#include "characters/CharacterMovement.h"
#include "core/LevelConfig.h"
#include "core/ProjectInstaller.h"
#include "engine/di/Container.h"
#include "engine/io/AssetDatabase.h"
#include "levels/CannonSettings.h"
#include "monetisation/AdConfig.h"
#include "monetisation/DoublingRewardConfig.h"
#include "monetisation/InAppManager.h"
#include "monetisation/RateUsConfig.h"
#include "presentation/SoundsManager.h"
#include "progression/BattlePassConfig.h"
#include "progression/DailyQuestsConfig.h"
#include "progression/ProductConfig.h"
#include "progression/SkinsConfig.h"
#include "progression/SpriteSetting.h"
#include "ui/WindowManager.h"

namespace Kerfuzz {

namespace {
// T selects both the type that is parsed and the type it is bound under, so a new configuration
// needs just one more line in the list. The file is given without folder or extension: "AdConfig"
// becomes "configs/AdConfig.json".
template <class T>
void BindConfig(Engine::Container& c, const char* file) {
    c.BindInstance<T>(Engine::AssetDatabase::LoadConfig<T>(std::string("configs/") + file + ".json"));
}
}  // namespace

void GameSettingsInstaller::InstallBindings(Engine::Container& c) {
    // The fifteen configuration objects, in the order the game expects them bound.
    BindConfig<ProjectInstaller::Settings>(c, "ProjectSettings");
    BindConfig<SpriteSetting>(c, "SpriteSetting");
    BindConfig<BattlePass::BattlePassConfig>(c, "BattlePassConfig");
    BindConfig<Level::LevelConfig>(c, "LevelConfig");
    BindConfig<Character::CharacterMovement::Settings>(c, "CharacterMovementSettings");
    BindConfig<SoundsManager::Settings>(c, "SoundsManagerSettings");
    // The file name differs from the type name here, so it can't be derived from T.
    BindConfig<CannonSettings>(c, "FruitCannonSettings");
    BindConfig<Skins::SkinsConfig>(c, "SkinsConfig");
    BindConfig<Shop::ProductConfig>(c, "ProductConfig");
    BindConfig<IAP::InAppManager::Settings>(c, "InAppSettings");
    BindConfig<Ad::AdConfig>(c, "AdConfig");
    BindConfig<DoublingReward::DoublingRewardConfig>(c, "DoublingRewardConfig");
    BindConfig<DailyQuests::DailyQuestsConfig>(c, "DailyQuestsConfig");
    BindConfig<UI::WindowManager::Settings>(c, "WindowsSettings");
    BindConfig<RateUs::RateUsConfig>(c, "RateUsConfig");
}

}  // namespace Kerfuzz
