/*
 * Ties on-screen input to frame numbers: writers stamp it with Input::eventFrame and readers
 * compare the stamp with Time::frameCount, so nothing needs clearing between frames.
 */
#include "engine/input/OnScreenControl.h"

#include "engine/core/Time.h"

namespace Engine {

bool FrameFlag::IsSet() const { return frame_ == Time::frameCount(); }

void FrameSum::Add(glm::vec2 v) {
    const int64_t f = Input::eventFrame();
    // Parity picks the slot, so drags meant for frame 7 go to slot 1 while frame 6 stays readable
    // in slot 0.
    const int slot = static_cast<int>(f & 1);
    if (frames_[slot] != f) {
        frames_[slot] = f;
        sums_[slot] = glm::vec2(0.0f);
    }
    sums_[slot] += v;
}

glm::vec2 FrameSum::Get() const {
    const int64_t f = Time::frameCount();
    const int slot = static_cast<int>(f & 1);
    return frames_[slot] == f ? sums_[slot] : glm::vec2(0.0f);
}

}  // namespace Engine
