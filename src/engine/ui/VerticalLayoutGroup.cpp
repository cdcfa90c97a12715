/*
 * Registers the component; the column layout itself comes from the base class.
 */
#include "engine/ui/VerticalLayoutGroup.h"

namespace Engine::UI {
KERFUZZ_COMPONENT(VerticalLayoutGroup);
}  // namespace Engine::UI
