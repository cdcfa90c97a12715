#pragma once
// Which skins the player has opened, and opening new ones.
#include <string>
#include <vector>

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"
#include "progression/SkinData.h"

class EventManager;

namespace Kerfuzz::Save {
class SaveManager;
class SkinsSaveData;
}  // namespace Kerfuzz::Save

namespace Kerfuzz::Skins {

class SkinsConfig;

class SkinsManager : public Engine::IInitializable {
public:
    void Inject(Engine::Container& container);
    /// Takes the skins record from the save manager.
    void Initialize() override;

    /// The live list of opened ids, in the order they were opened.
    const std::vector<std::string>& GetAllOpenSkinId() const;
    bool IsSkinOpen(const std::string& id) const;
    /// Opens a catalogue skin: saves, then sends OnNewSkinOpened. An opened or unknown id is
    /// logged and changes nothing. True when the skin was opened.
    bool TryOpenSkin(const std::string& id);

    bool IsSkinFace(const std::string& id) const;
    bool IsSkinColorBody(const std::string& id) const;
    bool IsSkinEmotion(const std::string& id) const;
    SkinType GetSkinType(const std::string& id) const;

private:
    EventManager* _eventManager = nullptr;
    Save::SaveManager* _saveManager = nullptr;
    const SkinsConfig* _skinsConfig = nullptr;
    Save::SkinsSaveData* _saveData = nullptr;
};

}  // namespace Kerfuzz::Skins
