#pragma once
// A baked animation: which rows of a character's vertex texture hold the clip, how long it lasts
// and whether it loops. The baker writes them; they are looked up by name ("WalkBody").
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "characters/CharacterAnimationType.h"

namespace GameWorld::Characters {

struct AnimationTextureSlice {
    float startFrame = 0;  ///< normalised texture coordinate of the first frame row
    float endFrame = 0;    ///< normalised coordinate of the row after the last frame
    float duration = 0;    ///< seconds
    bool loop = false;
};

class CharacterAnimation {
public:
    CharacterAnimationType* type = nullptr;
    AnimationTextureSlice slice;
    /// Name of the engine clip, played only in the engine-animation mode.
    std::string clip;

    CharacterAnimation();
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    /// Unique for the run (the request stack compares animations by it).
    uint64_t id() const { return id_; }

    /// The animation of that name from the baked library ("characters/CharacterAnimations.json"
    /// among the generated files), or one added with Add; null with an error when there is none.
    static CharacterAnimation* Find(std::string_view name);
    /// Registers an animation under its name (replacing none that exists: the first one stays).
    static CharacterAnimation* Add(std::unique_ptr<CharacterAnimation> animation);
    /// Reads a library file: {"animations": [{"name", "type", "clip", "slice": {...}}]}. False on errors.
    static bool LoadLibrary(const std::string& path);

private:
    std::string name_;
    uint64_t id_;
};

void from_json(const nlohmann::json& j, AnimationTextureSlice& slice);
void to_json(nlohmann::json& j, const AnimationTextureSlice& slice);
/// Data names an animation by its library name.
void from_json(const nlohmann::json& j, CharacterAnimation*& animation);

}  // namespace GameWorld::Characters
