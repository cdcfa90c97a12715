#pragma once
// The character's procedural clips: locomotion, jumps, dive, hit, fallen, idle-start poses, the
// win cheer and one clip per emotion of the skins catalogue.
#include <string>
#include <vector>

#include "CharacterPose.h"
#include "characters/AnimationClipTextureBaker.h"

namespace KerfuzzTools {

/// Every clip with its animation type name ("Idle", "Walk", ..., "Emotion").
const std::vector<GameWorld::Characters::AnimationClip>& CharacterClips();
/// The pose of clip `name` at `time` seconds; the idle pose for an unknown name.
CharacterPose PoseOf(const std::string& name, float time);

}  // namespace KerfuzzTools
