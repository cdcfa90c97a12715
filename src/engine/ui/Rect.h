#pragma once
// An axis-aligned rectangle: corner (x, y) and size. Which corner depends on the space it is in
// (screen rectangles start at the top-left, canvas rectangles at the bottom-left).
#include <glm/vec2.hpp>

namespace Engine::UI {

struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    /// The overlap of both (zero size when they don't overlap).
    Rect Intersect(const Rect& o) const {
        const float x0 = x > o.x ? x : o.x, y0 = y > o.y ? y : o.y;
        const float x1 = max().x < o.max().x ? max().x : o.max().x, y1 = max().y < o.max().y ? max().y : o.max().y;
        return {x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
    }
    bool operator==(const Rect&) const = default;
};

}  // namespace Engine::UI
