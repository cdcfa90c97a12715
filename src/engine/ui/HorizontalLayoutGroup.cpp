/*
 * Registers the row layout; the arranging itself is inherited.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

namespace Engine::UI {
KERFUZZ_COMPONENT(HorizontalLayoutGroup);
}  // namespace Engine::UI
