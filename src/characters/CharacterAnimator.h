#pragma once
// Lets several systems ask one animated mesh for animations by priority. Requests form a stack
// ordered by priority (ascending); the last entry is shown. Showing a baked animation writes four
// values into the renderer's property block and the vertex shader blends from the previous clip:
//   "_AnimationFrames" = (previous start, previous end, new start, new end)   normalised rows
//   "_BlendStart"      = game time of the switch
//   "_DT"              = (previous start time, new start time, previous loop, new loop)   loop = 1 or -1
//   "_Length"          = (previous length, new length, -, -)                seconds
#include <cstdint>
#include <memory>
#include <vector>

#include "characters/CharacterAnimation.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine {
class MeshRenderer;
class Animation;
}  // namespace Engine

namespace GameWorld::Characters {

enum class AnimatorType : int32_t { TextureSlice = 0, ClipAnimation = 1 };

/// One request.
struct AnimationData {
    const void* setter = nullptr;
    uintptr_t setterID = 0;
    CharacterAnimation* animation = nullptr;
    uint64_t animationID = 0;
    float priority = 0;
    float duration = -1;  ///< seconds; negative means the slice's own duration
};

class CharacterAnimator : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(CharacterAnimator)

    AnimatorType animatorType = AnimatorType::TextureSlice;
    Engine::MeshRenderer* meshRenderer = nullptr;
    Engine::Animation* animationComponent = nullptr;
    /// Entry 0 is the base animation.
    std::vector<CharacterAnimation*> animations;
    /// The request stack, by priority ascending; the last entry is the one shown.
    std::vector<std::shared_ptr<AnimationData>> animationDatas;
    std::shared_ptr<AnimationData> currentAnimation;
    float currentAnimationStartTime = 0;
    int blendPropertyID = -1;
    int animationFramesPropertyID = -1;
    int animationOffsetPropertyID = -1;
    int animationLengthPropertyID = -1;

    /// Requests the animation of `animationType` for `setter`; logged and ignored when this animator has none.
    void SetAnimation(const void* setter, CharacterAnimationType* animationType, float priority, float duration = -1);
    /// Withdraws `setter`'s request for that type.
    void RemoveAnimation(const void* setter, CharacterAnimationType* animationType);

    const AnimationData* CurrentAnimation() const { return currentAnimation.get(); }
    float CurrentAnimationStartTime() const { return currentAnimationStartTime; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Read(Engine::ComponentReader& r) override;

private:
    CharacterAnimation* FindAnimation(CharacterAnimationType* type) const;
    void Show(const std::shared_ptr<AnimationData>& entry, bool ignoreActive = false);
    void UpdateTextureSlice(const AnimationData& entry);
    bool started_ = false;
};

}  // namespace GameWorld::Characters
