/*
 * Holds just the component macro for a class without other members.
 */
#include "engine/ui/RectMask2D.h"

namespace Engine::UI {
KERFUZZ_COMPONENT(RectMask2D);
}  // namespace Engine::UI
