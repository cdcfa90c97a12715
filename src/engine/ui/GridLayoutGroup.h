#pragma once
// Children in cells of one size, filled row by row from the top-left. The number of columns is fixed
// (FixedColumnCount), follows from a fixed number of rows (FixedRowCount), or is as many as fit (Flexible).
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/LayoutGroup.h"

namespace Engine::UI {

class GridLayoutGroup final : public LayoutGroup {
public:
    KERFUZZ_COMPONENT_TYPE(GridLayoutGroup)

    enum class Constraint : int32_t { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 spacing{0.0f, 0.0f};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    /// Columns used for `count` children in a group `width` wide (canvas units).
    int Columns(int count, float width) const;

    glm::vec2 Preferred(const std::vector<Child>& children) const override;
    void Arrange(const std::vector<Child>& children, glm::vec2 size) const override;
    void Read(ComponentReader& r) override;

private:
    glm::vec2 BlockSize(int count, int columns) const;
};

}  // namespace Engine::UI
