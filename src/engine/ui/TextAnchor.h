#pragma once
// Where content sits inside a rectangle: three rows (upper, middle, lower) of three columns.
#include <cstdint>
#include <glm/vec2.hpp>

namespace Engine::UI {

enum class TextAnchor : int32_t {
    UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
    MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
    LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};

/// The anchor as fractions: x 0 left .. 1 right, y 0 top .. 1 bottom.
inline glm::vec2 AnchorFractions(TextAnchor a) {
    const int i = static_cast<int>(a);
    return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

}  // namespace Engine::UI
