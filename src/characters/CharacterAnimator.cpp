/*
 * Keeps a stack of animation requests and plays the top one, either by cross-fading an engine clip
 * or by writing the switch into the renderer's property block. SetAnimation and RemoveAnimation
 * change the stack and hand its last entry to Show, which skips an entry that is already playing.
 * Awake has to fetch the components and property ids before anything can be shown. Start then
 * seeds the stack with the base animation at priority 0.
 */
#include "characters/CharacterAnimator.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/render/Animation.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"

namespace GameWorld::Characters {

KERFUZZ_COMPONENT(CharacterAnimator);

namespace {
constexpr float kCrossFadeSeconds = 0.2f;
}

// The first match wins, so of two listed animations with the same type the later one is not
// reached.
CharacterAnimation* CharacterAnimator::FindAnimation(CharacterAnimationType* type) const {
    for (CharacterAnimation* a : animations)
        if (a && a->type == type) return a;
    return nullptr;
}

void CharacterAnimator::SetAnimation(const void* setter, CharacterAnimationType* animationType, float priority, float duration) {
    CharacterAnimation* animation = FindAnimation(animationType);
    if (!animation) {
        Engine::Log::Error("Couldn't find {0} animation on {1}", animationType ? animationType->name() : "<none>", name());
        return;
    }
    const auto setterID = reinterpret_cast<uintptr_t>(setter);
    auto same = std::find_if(animationDatas.begin(), animationDatas.end(), [&](const auto& d) {
        return d->setterID == setterID && d->animationID == animation->id();
    });
    if (same != animationDatas.end() && (*same)->priority == priority &&
        (same + 1 == animationDatas.end() || (*(same + 1))->priority > priority)) {
        // Asked again, already on top of its priority (the usual case, every frame): it stays.
        Show(animationDatas.back());
        return;
    }
    if (same != animationDatas.end()) {
        // A repeated request rises above the others of its priority.
        std::shared_ptr<AnimationData> entry = *same;
        // The copied pointer keeps the entry alive through the erase. The erase also invalidates
        // `same`, so the new place is searched for afresh.
        animationDatas.erase(same);
        entry->priority = priority;
        // Stops at the first strictly higher priority. Raising X in 0, 1 (X), 1 (Y), 2 gives 0, 1
        // (Y), 1 (X), 2.
        auto above = std::find_if(animationDatas.begin(), animationDatas.end(), [&](const auto& d) { return d->priority > priority; });
        animationDatas.insert(above, entry);
        Show(animationDatas.back());
        return;
    }
    // A first request goes below the others of its priority: it only shows once asked again.
    auto entry = std::make_shared<AnimationData>(AnimationData{setter, setterID, animation, animation->id(), priority, duration});
    // Here equal priorities count too, so a new request at 1 in the stack 0, 1, 2 goes in at index
    // 1. The top is unchanged, so nothing needs showing. Only a request above all others is
    // appended and shown at once.
    auto atOrAbove = std::find_if(animationDatas.begin(), animationDatas.end(), [&](const auto& d) { return d->priority >= priority; });
    if (atOrAbove != animationDatas.end()) {
        animationDatas.insert(atOrAbove, entry);
        return;
    }
    animationDatas.push_back(entry);
    Show(entry);
}

void CharacterAnimator::RemoveAnimation(const void* setter, CharacterAnimationType* animationType) {
    CharacterAnimation* animation = FindAnimation(animationType);
    if (!animation) return;
    const auto setterID = reinterpret_cast<uintptr_t>(setter);
    auto it = std::find_if(animationDatas.begin(), animationDatas.end(), [&](const auto& d) {
        return d->setterID == setterID && d->animationID == animation->id();
    });
    if (it != animationDatas.end()) animationDatas.erase(it);
    // This changes nothing when the removed request was not on top. When the last request goes,
    // the old clip keeps playing, because there is none to replace it.
    if (!animationDatas.empty()) Show(animationDatas.back());
}

void CharacterAnimator::Show(const std::shared_ptr<AnimationData>& entry, bool ignoreActive) {
    if (!ignoreActive && !isActiveAndEnabled()) return;
    // Compares entries, not clips: a request that was withdrawn and made again is a new entry and
    // restarts its clip.
    if (entry == currentAnimation) return;
    if (animatorType == AnimatorType::ClipAnimation) {
        if (animationComponent) animationComponent->CrossFade(entry->animation->clip, kCrossFadeSeconds, 1.0f);
    } else {
        UpdateTextureSlice(*entry);
    }
    currentAnimation = entry;
    currentAnimationStartTime = Engine::Time::time();
}

void CharacterAnimator::UpdateTextureSlice(const AnimationData& entry) {
    if (!meshRenderer) return;
    Engine::MaterialPropertyBlock block;
    // Starts from the block already set, because the values of the clip being left are read back
    // from it and moved into the "previous" places.
    meshRenderer->GetPropertyBlock(block);
    const glm::vec4 frames = block.GetVector(animationFramesPropertyID);
    const glm::vec4 dt = block.GetVector(animationOffsetPropertyID);
    const glm::vec4 length = block.GetVector(animationLengthPropertyID);
    const float now = Engine::Time::time();
    const AnimationTextureSlice& s = entry.animation->slice;
    // With (0, 0.1, 0.1, 0.2) in the block, a slice from 0.5 to 0.6 gives (0.1, 0.2, 0.5, 0.6).
    block.SetVector(animationFramesPropertyID, {frames.z, frames.w, s.startFrame, s.endFrame});
    block.SetFloat(blendPropertyID, now);
    // With (3, 7, 1, 1) in the block, switching at time 12 to a clip that doesn't loop gives (7,
    // 12, 1, -1).
    block.SetVector(animationOffsetPropertyID, {dt.y, now, dt.w, s.loop ? 1.0f : -1.0f});
    // A duration of 0 is taken as given; only a negative one falls back to the slice.
    block.SetVector(animationLengthPropertyID, {length.y, entry.duration >= 0 ? entry.duration : s.duration, length.z, length.w});
    meshRenderer->SetPropertyBlock(block);
}

void CharacterAnimator::Awake() {
    meshRenderer = GetComponent<Engine::MeshRenderer>();
    animationComponent = GetComponent<Engine::Animation>();
    blendPropertyID = Engine::Shader::PropertyToID("_BlendStart");
    animationFramesPropertyID = Engine::Shader::PropertyToID("_AnimationFrames");
    animationOffsetPropertyID = Engine::Shader::PropertyToID("_DT");
    animationLengthPropertyID = Engine::Shader::PropertyToID("_Length");
    if (animatorType == AnimatorType::TextureSlice && !meshRenderer)
        Engine::Log::Error("CharacterAnimator on {0} has no MeshRenderer to play baked animations on", gameObject().Path());
}

void CharacterAnimator::OnEnable() {
    // Re-applies the shader state, which a disabled renderer may have lost.
    if (!started_ || animationDatas.empty()) return;
    // Forgetting the current entry gets past the check in Show for an entry already playing, so
    // the clip starts again from now.
    currentAnimation = nullptr;
    Show(animationDatas.back(), true);
}

void CharacterAnimator::Start() {
    started_ = true;
    if (animations.empty() || !animations.front()) {
        Engine::Log::Error("CharacterAnimator on {0} has no base animation", gameObject().Path());
        return;
    }
    CharacterAnimationType* base = animations.front()->type;
    // The first call may place the base below other requests at priority 0; the second raises it
    // above them. Clearing the current entry in between makes the top entry be shown afresh.
    SetAnimation(this, base, 0);
    currentAnimation = nullptr;
    SetAnimation(this, base, 0);
    if (!animationDatas.empty()) Show(animationDatas.back(), true);
}

void CharacterAnimator::Read(Engine::ComponentReader& r) {
    int type = static_cast<int>(animatorType);
    if (r.Field("animatorType", type)) {
        if (type == 0 || type == 1)
            animatorType = static_cast<AnimatorType>(type);
        else
            r.FieldError("animatorType", "must be 0 (TextureSlice) or 1 (ClipAnimation)");
    }
    std::vector<std::string> names;
    if (r.Field("animations", names)) {
        // The list is replaced only when the data has the field. Unknown names are left out, so if
        // the first one fails, the next one found becomes the base animation.
        animations.clear();
        for (const auto& n : names) {
            CharacterAnimation* a = CharacterAnimation::Find(n);
            if (a)
                animations.push_back(a);
            else
                r.FieldError("animations", "no animation named '" + n + "'");
        }
    }
}

}  // namespace GameWorld::Characters
