/*
 * Lays children out in equal cells. The column count is settled first, the size of the whole block
 * follows from it, and each child's cell then follows from its index. Preferred and Arrange share
 * these steps, but a flexible grid measures itself as one row and wraps only once Arrange knows
 * the real width.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneLoader.h"

namespace Engine::UI {

KERFUZZ_COMPONENT(GridLayoutGroup);

int GridLayoutGroup::Columns(int count, float width) const {
    const int n = std::max(1, constraintCount);
    switch (constraint) {
        case Constraint::FixedColumnCount: return n;
        // Rounds up so that all children fit in the rows: 7 children in 3 rows need 3 columns.
        case Constraint::FixedRowCount: return std::max(1, (count + n - 1) / n);
        case Constraint::Flexible: break;
    }
    const float inner = width - padding.left - padding.right;
    // One spacing is added because n cells have only n - 1 gaps: 320 wide with cells of 100 and
    // spacing 10 gives 330 / 110 = 3. The small term stops rounding error from losing a column.
    return std::max(1, static_cast<int>(std::floor((inner + spacing.x) / (cellSize.x + spacing.x) + 1e-4f)));
}

glm::vec2 GridLayoutGroup::BlockSize(int count, int columns) const {
    if (count == 0) return {0, 0};
    // With fewer children than columns, the block is only as wide as the cells in use.
    const int cols = std::min(columns, count);
    const int rows = (count + columns - 1) / columns;
    return {static_cast<float>(cols) * cellSize.x + static_cast<float>(cols - 1) * spacing.x,
            static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y};
}

glm::vec2 GridLayoutGroup::Preferred(const std::vector<Child>& children) const {
    const int count = static_cast<int>(children.size());
    // A flexible grid prefers one row; the fitter then decides the width.
    const int columns = constraint == Constraint::Flexible ? std::max(1, count) : Columns(count, 0);
    return BlockSize(count, columns) + glm::vec2(padding.left + padding.right, padding.top + padding.bottom);
}

void GridLayoutGroup::Arrange(const std::vector<Child>& children, glm::vec2 size) const {
    const int count = static_cast<int>(children.size());
    const int columns = Columns(count, size.x);
    const glm::vec2 inner = size - glm::vec2(padding.left + padding.right, padding.top + padding.bottom);
    const glm::vec2 block = BlockSize(count, columns);
    const glm::vec2 align = AnchorFractions(childAlignment);
    // The block is aligned as a whole; one larger than the group starts at the padding instead of
    // moving to a negative offset.
    const glm::vec2 origin = glm::vec2(padding.left, padding.top) + glm::max(inner - block, glm::vec2(0.0f)) * align;
    for (int i = 0; i < count; ++i) {
        // With 3 columns, child 5 lands in column 2 of row 1.
        const glm::vec2 cell{static_cast<float>(i % columns), static_cast<float>(i / columns)};
        Place(*children[static_cast<size_t>(i)].rect, origin + cell * (cellSize + spacing), cellSize);
    }
}

void GridLayoutGroup::Read(ComponentReader& r) {
    ReadCommon(r);
    r.Field("cellSize", cellSize);
    r.Field("spacing", spacing);
    int c = static_cast<int>(constraint);
    if (r.Field("constraint", c)) {
        // A number out of range is reported and the current constraint stays.
        if (c >= 0 && c <= 2) constraint = static_cast<Constraint>(c);
        else r.FieldError("constraint", "expected 0 (Flexible), 1 (FixedColumnCount) or 2 (FixedRowCount)");
    }
    r.Field("constraintCount", constraintCount);
}

}  // namespace Engine::UI
