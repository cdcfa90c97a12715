/*
 * Lays out rows and columns with the same arithmetic by indexing vectors with a main axis, along
 * which children follow each other, and a cross axis. Preferred adds sizes up along the main axis
 * and takes the largest across it. Arrange first totals sizes and flexible weights, then places
 * the children one after another.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "engine/core/SceneLoader.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

glm::vec2 HorizontalOrVerticalLayoutGroup::Preferred(const std::vector<Child>& children) const {
    const int main = vertical_ ? 1 : 0, cross = 1 - main;
    glm::vec2 total{0.0f};
    for (const Child& c : children) {
        total[main] += c.preferred[main];
        total[cross] = std::max(total[cross], c.preferred[cross]);
    }
    // The check matters because size() is unsigned and 0 - 1 would wrap to a huge number.
    if (!children.empty()) total[main] += spacing * static_cast<float>(children.size() - 1);
    return total + glm::vec2(padding.left + padding.right, padding.top + padding.bottom);
}

void HorizontalOrVerticalLayoutGroup::Arrange(const std::vector<Child>& children, glm::vec2 size) const {
    if (children.empty()) return;
    const int main = vertical_ ? 1 : 0, cross = 1 - main;
    const bool control[2] = {childControlWidth, childControlHeight};
    const bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
    const glm::vec2 inner = size - glm::vec2(padding.left + padding.right, padding.top + padding.bottom);
    const glm::vec2 origin{padding.left, padding.top};
    const glm::vec2 align = AnchorFractions(childAlignment);

    float totalPreferred = 0, totalFlexible = 0;
    std::vector<float> base(children.size()), flex(children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        // A child that keeps its own size counts with that size, so the spare space is what is
        // really left over.
        base[i] = control[main] ? children[i].preferred[main] : children[i].current[main];
        // Force expand gives every child a weight of at least 1; a larger weight of its own is
        // kept.
        flex[i] = std::max(children[i].flexible[main], expand[main] ? 1.0f : 0.0f);
        totalPreferred += base[i];
        totalFlexible += flex[i];
    }
    const float available = inner[main] - spacing * static_cast<float>(children.size() - 1);
    // Never negative: when space is short, children are not shrunk and run past the end.
    const float spare = std::max(0.0f, available - totalPreferred);
    // Without anyone taking the spare space the whole row moves by the alignment.
    float cursor = totalFlexible > 0 ? 0.0f : spare * align[main];

    for (size_t i = 0; i < children.size(); ++i) {
        const Child& c = children[i];
        // With 300 available, sizes 100 and 50 and weights 1 and 2, the spare 150 is split 50 to
        // 100, so both cells are 150.
        const float cell = base[i] + (totalFlexible > 0 ? spare * flex[i] / totalFlexible : 0.0f);
        glm::vec2 childSize = c.current;
        glm::vec2 at{0.0f};
        childSize[main] = control[main] ? cell : c.current[main];
        // A child that keeps its size is aligned inside its cell; a controlled one fills the cell,
        // so this adds nothing.
        at[main] = cursor + (cell - childSize[main]) * align[main];
        if (control[cross])
            childSize[cross] = expand[cross] || c.flexible[cross] > 0 ? inner[cross] : std::min(c.preferred[cross], inner[cross]);
        at[cross] = (inner[cross] - childSize[cross]) * align[cross];
        Place(*c.rect, origin + at, childSize);
        // Advances by the cell, not the child's size, so the share given to a child that does not
        // grow remains as a gap.
        cursor += cell + spacing;
    }
}

void HorizontalOrVerticalLayoutGroup::Read(ComponentReader& r) {
    ReadCommon(r);
    r.Field("spacing", spacing);
    r.Field("childControlWidth", childControlWidth);
    r.Field("childControlHeight", childControlHeight);
    r.Field("childForceExpandWidth", childForceExpandWidth);
    r.Field("childForceExpandHeight", childForceExpandHeight);
}

}  // namespace Engine::UI
