/*
 * Fills one level entry from its CommonLevelInfo and routes clicks on the play button to the
 * callback given to Init, passing the level's id.
 */
#include "core/SelectMapUnit.h"

#include "engine/core/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedText.h"

namespace Kerfuzz::Level {

KERFUZZ_COMPONENT(SelectMapUnit);

void SelectMapUnit::Read(Engine::ComponentReader& r) {
    r.Ref("lable", lable, true);
    r.Ref("description", description, true);
    r.Ref("image", image);
    r.Ref("playBtn", playBtn, true);
}

void SelectMapUnit::Init(const CommonLevelInfo& level, std::function<void(const std::string&)> onPlayClick) {
    if (lable) lable->SetTerm(level.LevelName);
    if (description) description->SetTerm(level.DescRulse);
    if (image && !level.Preview.empty()) image->SetSprite(level.Preview);
    if (!playBtn) return;
    // Without this, a second Init on the same entry would leave the earlier level's listener
    // firing too.
    playBtn->onClick.RemoveAllListeners();
    const std::string id = level.IdLevel;
    playBtn->onClick.AddListener([onPlayClick, id] {
        if (onPlayClick) onPlayClick(id);
    });
}

}  // namespace Kerfuzz::Level
