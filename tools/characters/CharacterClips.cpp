/*
 * Computes the character's poses from formulas instead of stored keyframes. Each table entry pairs
 * a length and a loop flag with a function from phase 0..1 to a pose, mostly built from a few
 * shared base poses and blended with Mix. CharacterClips lists the entries in a fixed order for
 * the baker, and PoseOf turns a clip name and a time in seconds into a phase and calls the
 * function. The table and the list are built once, on first use, and stay constant afterwards.
 */
#include "CharacterClips.h"

#include <cmath>
#include <functional>
#include <glm/gtc/constants.hpp>
#include <map>

namespace KerfuzzTools {

namespace {
constexpr float kTau = glm::two_pi<float>();

// Eases from 0 to 1 with no slope at either end: 0.25 gives about 0.16, 0.5 gives 0.5. The clamp
// matters, as callers pass values outside 0..1 to hold the start or end of a movement.
float Smooth(float x) {
    x = glm::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}
// Rises over the first and falls over the last `edge` of a one-shot clip.
float Envelope(float p, float edge = 0.12f) { return Smooth(p / edge) * Smooth((1.0f - p) / edge); }

// Arms hang a little outwards at rest.
CharacterPose Rest() {
    CharacterPose p;
    p.armL.z = 6;
    p.armR.z = -6;
    return p;
}

// Also the base that emotions fade from and to. They last 2 s like the Idle clip, so Idle(p)
// breathes at its usual speed inside them.
CharacterPose Idle(float p) {
    CharacterPose q = Rest();
    const float s = std::sin(kTau * p);
    q.squash = 1.0f + 0.025f * s;
    q.armL.z += 3 * s;
    q.armR.z -= 3 * s;
    q.body.z = 1.5f * std::sin(kTau * p + 1.0f);
    return q;
}

// Each arm swings against the leg on its side. The bob runs at twice the stride rate, once per
// step: for Walk at p = 0.25 the left leg is at -28, the left arm at 22 and the height at its peak
// of 0.035; at p = 0.5 the limbs pass and the height is 0.
CharacterPose Stride(float p, float legs, float arms, float lean, float bob) {
    CharacterPose q = Rest();
    const float s = std::sin(kTau * p);
    q.legL.x = -legs * s;
    q.legR.x = legs * s;
    q.armL.x = arms * s;
    q.armR.x = -arms * s;
    q.armL.z += arms * 0.3f;
    q.armR.z -= arms * 0.3f;
    q.body.x = lean;
    q.body.y = 5.0f * s;
    q.body.z = 3.0f * s;
    q.rootOffset.y = bob * 0.5f * (1.0f - std::cos(2.0f * kTau * p));
    q.squash = 1.0f + 0.03f * std::cos(2.0f * kTau * p);
    return q;
}

// Starts from a blank pose, not Rest, so `outwards` is the full angle rather than an addition to
// the resting 6 degrees. Positive `forward` becomes negative x, the forward swing.
CharacterPose ArmsUp(float outwards, float forward = 0) {
    CharacterPose q;
    q.armL = {-forward, 0, outwards};
    q.armR = {-forward, 0, -outwards};
    return q;
}

// The type is kept apart from the table key because several clips may share one, as the emotions
// do.
struct Clip {
    std::string type;
    float length;
    bool loop;
    std::function<CharacterPose(float)> pose;  // of the phase 0..1
};

// The map sorts by name, so it can't supply the baking order. A new clip needs an entry here and
// its name in the list in CharacterClips.
const std::map<std::string, Clip>& Table() {
    static const std::map<std::string, Clip> table = {
        {"Idle", {"Idle", 2.0f, true, Idle}},
        {"Walk", {"Walk", 0.8f, true, [](float p) { return Stride(p, 28, 22, 3, 0.035f); }}},
        {"Run", {"Run", 0.5f, true, [](float p) { return Stride(p, 45, 55, 12, 0.08f); }}},
        {"JumpStart", {"JumpStart", 0.25f, false, [](float p) {
             CharacterPose q = Mix(Rest(), ArmsUp(70, 30), Smooth(p));
             // Crouches to 0.8 by half time, then stretches to 1.12. Both branches give 0.8 at p =
             // 0.5, so the height doesn't jump.
             q.squash = p < 0.5f ? 1.0f - 0.2f * p / 0.5f : glm::mix(0.8f, 1.12f, Smooth((p - 0.5f) / 0.5f));
             return q;
         }}},
        {"JumpLoop", {"JumpLoop", 0.6f, true, [](float p) {
             const float s = std::sin(kTau * p);
             CharacterPose q = ArmsUp(110 + 15 * s, 20);
             q.legL.x = -20 + 10 * s;
             q.legR.x = -20 - 10 * s;
             q.squash = 1.04f;
             return q;
         }}},
        {"JumpEnd", {"JumpEnd", 0.3f, false, [](float p) {
             CharacterPose q = Mix(ArmsUp(60, 20), Rest(), Smooth(p));
             // Same scheme on landing: both branches meet at 0.78 when p = 0.35.
             q.squash = p < 0.35f ? 1.0f - 0.22f * p / 0.35f : glm::mix(0.78f, 1.0f, Smooth((p - 0.35f) / 0.65f));
             return q;
         }}},
        {"Desh", {"Desh", 0.5f, false, [](float p) {
             CharacterPose dive = ArmsUp(12, 165);
             dive.legL.x = dive.legR.x = 25;
             dive.squash = 1.08f;
             // The dive is reached at 30% of the clip, 0.15 s, and held to the end; there is no
             // return to rest.
             return Mix(Rest(), dive, Smooth(p / 0.3f));
         }}},
        {"Hit", {"Hit", 0.4f, false, [](float p) {
             // Half a sine wave: 0 at both ends and 1 in the middle, so the clip starts and ends
             // at rest.
             const float k = std::sin(glm::pi<float>() * p);
             CharacterPose q = Mix(Rest(), ArmsUp(70, -20), k);
             q.body.x = -18 * k;
             q.squash = 1.0f - 0.1f * k;
             q.faceScale = {1.0f + 0.1f * k, 1.0f - 0.1f * k};
             return q;
         }}},
        {"Fallen", {"Fallen", 1.0f, true, [](float p) {
             const float s = std::sin(kTau * p), c = std::cos(kTau * p);
             CharacterPose q = ArmsUp(70 + 40 * s, 30 * c);
             // Replaces the mirrored angle from ArmsUp so the arms flail in turn: with s = 1 the
             // left is at 110 and the right at -30.
             q.armR.z = -(70 - 40 * s);
             q.legL.x = 30 * s;
             q.legR.x = -30 * s;
             return q;
         }}},
        {"IdleStartCheer", {"IdleStart1", 1.0f, true, [](float p) {
             CharacterPose q = ArmsUp(150 + 10 * std::sin(kTau * p));
             q.squash = 1.0f + 0.02f * std::sin(kTau * p);
             return q;
         }}},
        {"IdleStartHips", {"IdleStart2", 1.0f, true, [](float p) {
             CharacterPose q = ArmsUp(38, -15);
             q.body.z = 4.0f * std::sin(kTau * p);
             return q;
         }}},
        {"IdleStartStretch", {"IdleStart3", 1.0f, true, [](float p) {
             CharacterPose q = Rest();
             q.body.z = -8.0f + 4.0f * std::sin(kTau * p);
             q.armL.z = 165;
             q.armR.z = -25;
             return q;
         }}},
        {"Win", {"Win", 1.2f, true, [](float p) {
             const float s = std::sin(kTau * p);
             CharacterPose q = ArmsUp(140 + 20 * s);
             // The absolute value makes two hops per loop, touching the ground at p = 0, 0.5 and
             // 1.
             q.rootOffset.y = 0.25f * std::abs(std::sin(kTau * p));
             q.squash = 1.0f + 0.06f * s;
             q.faceScale = {1.06f, 1.06f};
             return q;
         }}},
        // Emotions: 2 s each, easing in from and out to idle.
        {"EmotionWave", {"Emotion", 2.0f, false, [](float p) {
             CharacterPose q = Rest();
             q.armL = {-10, 0, 150 + 25 * std::sin(kTau * 4 * p)};
             q.body.z = -5;
             return Mix(Idle(p), q, Envelope(p));
         }}},
        {"EmotionClap", {"Emotion", 2.0f, false, [](float p) {
             const float c = 0.5f + 0.5f * std::sin(kTau * 5 * p);
             CharacterPose q = ArmsUp(-8 + 28 * c, 75);
             return Mix(Idle(p), q, Envelope(p));
         }}},
        {"EmotionLaugh", {"Emotion", 2.0f, false, [](float p) {
             const float s = std::sin(kTau * 6 * p);
             CharacterPose q = ArmsUp(10, 40);
             q.body.x = -10 + 5 * s;
             q.squash = 1.0f + 0.04f * s;
             q.faceScale = {1.05f, 1.05f + 0.05f * s};
             return Mix(Idle(p), q, Envelope(p));
         }}},
        {"EmotionFlex", {"Emotion", 2.0f, false, [](float p) {
             CharacterPose q = ArmsUp(90 + 10 * std::sin(kTau * 3 * p), 10);
             q.squash = 1.05f;
             q.body.y = 15 * std::sin(kTau * p);
             q.faceScale = {1.1f, 0.95f};
             return Mix(Idle(p), q, Envelope(p));
         }}},
        {"EmotionCry", {"Emotion", 2.0f, false, [](float p) {
             CharacterPose q = ArmsUp(20, 90);
             q.body.x = 15;
             q.body.z = 3 * std::sin(kTau * 5 * p);
             q.squash = 0.95f;
             q.faceScale = {0.95f, 0.9f};
             return Mix(Idle(p), q, Envelope(p));
         }}},
        {"EmotionDance", {"Emotion", 2.0f, false, [](float p) {
             const float s = std::sin(kTau * 2 * p);
             CharacterPose q;
             q.rootOffset.x = 0.1f * s;
             q.body.z = 12 * s;
             q.armL.z = 90 + 60 * s;
             q.armR.z = -(90 - 60 * s);
             q.legL.x = 20 * std::sin(kTau * 4 * p);
             q.legR.x = -q.legL.x;
             return Mix(Idle(p), q, Envelope(p));
         }}},
        {"EmotionSpin", {"Emotion", 2.0f, false, [](float p) {
             CharacterPose q = ArmsUp(80);
             // Turns between p = 0.1 and 0.9 and ends on 360, which faces the same way as the
             // start.
             q.root.y = 360.0f * Smooth((p - 0.1f) / 0.8f);
             q.rootOffset.y = 0.1f * std::sin(glm::pi<float>() * Smooth((p - 0.1f) / 0.8f));
             CharacterPose rest = Idle(p);
             // Without this the fade-out would unwind the turn: at p = 0.95 the envelope is about
             // 0.38, which would give some 135 degrees instead of 360.
             rest.root.y = q.root.y;  // the turn itself never eases back
             return Mix(rest, q, Envelope(p));
         }}},
        {"EmotionVictory", {"Emotion", 2.0f, false, [](float p) {
             CharacterPose q = Rest();
             q.armL = {0, 0, 160 + 10 * std::sin(kTau * 4 * p)};
             q.armR = {-30, 0, -40};
             q.rootOffset.y = 0.2f * std::abs(std::sin(kTau * 2 * p));
             q.faceScale = {1.08f, 1.08f};
             return Mix(Idle(p), q, Envelope(p));
         }}},
    };
    return table;
}
}  // namespace

const std::vector<GameWorld::Characters::AnimationClip>& CharacterClips() {
    static const std::vector<GameWorld::Characters::AnimationClip> clips = [] {
        std::vector<GameWorld::Characters::AnimationClip> list;
        // The base idle first: its time 0 is the mesh the shader deforms.
        const char* order[] = {"Idle", "Walk", "Run", "JumpStart", "JumpLoop", "JumpEnd", "Desh", "Hit", "Fallen",
                               "IdleStartCheer", "IdleStartHips", "IdleStartStretch", "Win", "EmotionWave",
                               "EmotionClap", "EmotionLaugh", "EmotionFlex", "EmotionCry", "EmotionDance",
                               "EmotionSpin", "EmotionVictory"};
        for (const char* name : order) {
            // at() throws for a name that has no table entry, so a misspelt one stops the bake.
            const Clip& c = Table().at(name);
            list.push_back({name, c.length, c.loop, c.type});
        }
        return list;
    }();
    return clips;
}

CharacterPose PoseOf(const std::string& name, float time) {
    auto it = Table().find(name);
    if (it == Table().end()) return Idle(0);
    const Clip& c = it->second;
    float p = c.length > 0 ? time / c.length : 0.0f;
    // Loops wrap, so Walk at 1.0 s has phase 1.25 and shows 0.25. One-shot clips are clamped below
    // instead and hold their last pose.
    if (c.loop) p -= std::floor(p);
    return c.pose(glm::clamp(p, 0.0f, 1.0f));
}

}  // namespace KerfuzzTools
