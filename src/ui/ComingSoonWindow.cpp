/*
 * Registers the window component, which adds no code of its own.
 */
#include "ui/ComingSoonWindow.h"

namespace Kerfuzz::UI {

KERFUZZ_COMPONENT(ComingSoonWindow);

}  // namespace Kerfuzz::UI
