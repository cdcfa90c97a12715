#pragma once
// Children in a row (horizontal) or a column (vertical), in sibling order, with spacing between them.
// Along the row each child gets its preferred size plus a share of any spare space when it is flexible
// or childForceExpand is on; with childControl off a child keeps its own size and is only positioned.
#include "engine/ui/LayoutGroup.h"

namespace Engine::UI {

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    glm::vec2 Preferred(const std::vector<Child>& children) const override;
    void Arrange(const std::vector<Child>& children, glm::vec2 size) const override;
    void Read(ComponentReader& r) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    bool vertical_;
};

}  // namespace Engine::UI
