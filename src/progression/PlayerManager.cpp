/*
 * Keeps track of the body colour, face and emotion skins the player wears, inside the player save
 * record. Initialize fetches the record and dresses a new player in defaults. SetSkin finds out
 * which kind an id is and passes it to the matching setter; all three end in Wear, the one place
 * that checks and stores a change. SkinsManager decides what is open and what kind a skin is.
 */
#include "progression/PlayerManager.h"

#include "engine/core/Log.h"
#include "progression/PlayerSaveData.h"
#include "progression/SaveManager.h"
#include "progression/SkinsManager.h"

namespace Kerfuzz::Player {

void PlayerManager::Inject(Engine::Container& container) {
    _saveManager = &container.Resolve<Save::SaveManager>();
    _skinsManager = &container.Resolve<Skins::SkinsManager>();
}

void PlayerManager::Initialize() {
    _saveData = _saveManager->GetSaveData<Save::PlayerSaveData>();
    Engine::Log::Info("PlayerManager initialized");
    // A record that already has worn skins is left alone; the rest is for a first start.
    if (!_saveData || _saveData->PlayerSkin) return;
    _saveData->PlayerSkin = Save::PlayerSkin{"DefaultBodyColor", "DefaultFace", ""};
    // The default skins are opened as well as worn, because Wear refuses a skin that isn't open
    // and the player could otherwise not change back to them.
    _skinsManager->TryOpenSkin("DefaultBodyColor");
    _skinsManager->TryOpenSkin("DefaultFace");
}

Save::PlayerSkin* PlayerManager::PlayerSkins() const {
    // Points into the record itself, so writes through it change what gets saved. It is null until
    // Initialize has found or made a worn set, and callers test for that.
    return _saveData && _saveData->PlayerSkin ? &*_saveData->PlayerSkin : nullptr;
}

bool PlayerManager::IsSkinActive(const std::string& id) const {
    const Save::PlayerSkin* worn = PlayerSkins();
    return worn && (worn->BodyColorSkin == id || worn->FaceSkin == id || worn->EmotionSkin == id);
}

void PlayerManager::SetSkin(const std::string& id) {
    const Save::PlayerSkin* worn = PlayerSkins();
    if (!worn) {
        Engine::Log::Error("PlayerManager: no worn skins yet; skin {0} isn't set", id);
        return;
    }
    // The first matching kind wins. A skin already worn ends in a warning here, which spares a
    // needless save.
    if (_skinsManager->IsSkinFace(id)) {
        if (worn->FaceSkin != id) SetFaceSkin(id);
        else Engine::Log::Warning("Face skin {0} now equiped", id);
    } else if (_skinsManager->IsSkinColorBody(id)) {
        if (worn->BodyColorSkin != id) SetColorBodySkin(id);
        else Engine::Log::Warning("Body color skin {0} now equiped", id);
    } else if (_skinsManager->IsSkinEmotion(id)) {
        if (worn->EmotionSkin != id) SetEmotionSkin(id);
        else Engine::Log::Warning("Emotion skin {0} now equiped", id);
    } else {
        Engine::Log::Error("Unknow type skin!!! id = {0}", id);
    }
}

void PlayerManager::SetFaceSkin(const std::string& id) { Wear(id, Part::Face); }

void PlayerManager::SetColorBodySkin(const std::string& id) { Wear(id, Part::Body); }

void PlayerManager::SetEmotionSkin(const std::string& id) { Wear(id, Part::Emotion); }

// Makes all its checks before writing, so a refused skin leaves the worn set unchanged and nothing
// is saved. The kind is tested here too, so the rule holds for a setter called without SetSkin's
// sorting: a face id can't land in the body slot.
void PlayerManager::Wear(const std::string& id, Part part) {
    Save::PlayerSkin* worn = PlayerSkins();
    if (!worn) {
        Engine::Log::Error("PlayerManager: no worn skins yet; skin {0} isn't set", id);
        return;
    }
    if (!_skinsManager->IsSkinOpen(id)) {
        Engine::Log::Error("Skin {0} isn't open!!!", id);
        return;
    }
    switch (part) {
        case Part::Face:
            // Returns from Wear itself, past the save at the end; the void result of the log call
            // allows the short form.
            if (!_skinsManager->IsSkinFace(id)) return Engine::Log::Error("Skin {0} isn't face!!!", id);
            worn->FaceSkin = id;
            break;
        case Part::Body:
            if (!_skinsManager->IsSkinColorBody(id)) return Engine::Log::Error("Skin {0} isn't color body!!!", id);
            worn->BodyColorSkin = id;
            break;
        case Part::Emotion:
            if (!_skinsManager->IsSkinEmotion(id)) return Engine::Log::Error("Skin {0} isn't emotion!!!", id);
            worn->EmotionSkin = id;
            break;
    }
    // Reached only after one of the three slots was assigned.
    _saveManager->ForceSave();
}

}  // namespace Kerfuzz::Player
