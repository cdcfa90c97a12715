#include "engine/ui/SafeArea.h"

namespace Engine::UI {
KERFUZZ_COMPONENT(SafeArea);
}  // namespace Engine::UI
