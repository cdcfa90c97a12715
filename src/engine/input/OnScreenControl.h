#pragma once
// What the on-screen controls share: input events raised at any time of a frame are seen by the game
// in one whole frame (the current one when raised in the input phase, else the next), so a tap is never
// missed nor seen twice whatever part of the frame the UI delivered it in.
#include <cstdint>
#include <glm/glm.hpp>

#include "engine/input/Input.h"

namespace Engine {

/// A flag raised for exactly one frame.
class FrameFlag {
public:
    void Raise() { frame_ = Input::eventFrame(); }
    bool IsSet() const;

private:
    int64_t frame_ = -1;
};

/// Sums values raised during a frame and shows the sum for one frame.
class FrameSum {
public:
    void Add(glm::vec2 v);
    glm::vec2 Get() const;

private:
    int64_t frames_[2] = {-1, -1};
    glm::vec2 sums_[2] = {glm::vec2(0.0f), glm::vec2(0.0f)};
};

}  // namespace Engine
