/*
 * Tracks the player's opened skins by working directly on the saved record's list. Inject must run
 * before Initialize, which fetches that record from the save manager; until then, or without a
 * record, no skin counts as open. Questions about a skin's kind go to the catalogue and don't
 * depend on what is open.
 */
#include "progression/SkinsManager.h"

#include <algorithm>

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "progression/SaveManager.h"
#include "progression/SkinsConfig.h"
#include "progression/SkinsSaveData.h"

namespace Kerfuzz::Skins {
namespace {

template <class Skin>
bool Has(const std::vector<Skin>& skins, const std::string& id) {
    return std::any_of(skins.begin(), skins.end(), [&](const Skin& skin) { return skin.IdSkin == id; });
}

// GetAllOpenSkinId returns a reference, so its answer without a record needs an object that
// outlives the call.
const std::vector<std::string> kNoSkins;

}  // namespace

void SkinsManager::Inject(Engine::Container& container) {
    _eventManager = &container.Resolve<EventManager>();
    _saveManager = &container.Resolve<Save::SaveManager>();
    _skinsConfig = &container.Resolve<SkinsConfig>();
}

void SkinsManager::Initialize() {
    _saveData = _saveManager->GetSaveData<Save::SkinsSaveData>();
    Engine::Log::Info("SkinsManager initialized");
}

const std::vector<std::string>& SkinsManager::GetAllOpenSkinId() const {
    return _saveData ? _saveData->OpenSkins() : kNoSkins;
}

bool SkinsManager::IsSkinOpen(const std::string& id) const {
    const auto& open = GetAllOpenSkinId();
    return std::find(open.begin(), open.end(), id) != open.end();
}

bool SkinsManager::TryOpenSkin(const std::string& id) {
    // This check is what keeps the saved list free of duplicates.
    if (IsSkinOpen(id)) {
        Engine::Log::Warning("Skin is already open!!!");
        return false;
    }
    if (!_skinsConfig->IsExist(id)) {
        Engine::Log::Error("Skin isn't exist!!!");
        return false;
    }
    if (!_saveData) {
        Engine::Log::Error("SkinsManager: no skins record; skin {0} isn't opened", id);
        return false;
    }
    // The order matters: a listener of the event already finds the skin open, and ForceSave has
    // already been called.
    _saveData->OpenSkins().push_back(id);
    _saveManager->ForceSave();
    _eventManager->Send(OnNewSkinOpened{id});
    return true;
}

// These three checks each look at one list, while GetSkinType stops at the first match: an id in
// both body colours and faces passes two of them but has the kind BaseColor.
bool SkinsManager::IsSkinFace(const std::string& id) const { return Has(_skinsConfig->FaceSkins, id); }

bool SkinsManager::IsSkinColorBody(const std::string& id) const { return Has(_skinsConfig->BodyColorSkins, id); }

bool SkinsManager::IsSkinEmotion(const std::string& id) const { return Has(_skinsConfig->EmotionSkins, id); }

SkinType SkinsManager::GetSkinType(const std::string& id) const { return _skinsConfig->GetSkinType(id); }

}  // namespace Kerfuzz::Skins
