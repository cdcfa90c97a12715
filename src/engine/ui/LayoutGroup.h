#pragma once
// Base of the components that place their children: the canvas layout pass asks a group for its
// preferred size and then lets it arrange its children inside its rectangle. Children that are
// inactive or marked ignoreLayout are left alone. Sizes and positions are canvas units.
#include <glm/vec2.hpp>

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/TextAnchor.h"

namespace Engine::UI {

class RectTransform;

class LayoutGroup : public Component {
public:
    struct Padding {
        float left = 0, right = 0, top = 0, bottom = 0;
    };
    /// A child to place, with the size it would like and its share of spare space.
    struct Child {
        RectTransform* rect = nullptr;
        glm::vec2 current{0.0f};
        glm::vec2 preferred{0.0f};
        glm::vec2 flexible{0.0f};
    };

    Padding padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    /// The size the group needs for `children`, padding included.
    virtual glm::vec2 Preferred(const std::vector<Child>& children) const = 0;
    /// Places `children` in a rectangle of `size`.
    virtual void Arrange(const std::vector<Child>& children, glm::vec2 size) const = 0;

protected:
    /// Puts `child` at `topLeft` (from the group's top-left corner, y down) with `size`.
    static void Place(RectTransform& child, glm::vec2 topLeft, glm::vec2 size);
    void ReadCommon(ComponentReader& r);
};

}  // namespace Engine::UI
