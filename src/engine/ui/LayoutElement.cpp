/*
 * Reads one object's layout overrides as they are; negative numbers are kept and mean "not set" to
 * the layout pass.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/core/SceneLoader.h"

namespace Engine::UI {

KERFUZZ_COMPONENT(LayoutElement);

void LayoutElement::Read(ComponentReader& r) {
    r.Field("ignoreLayout", ignoreLayout);
    r.Field("preferredWidth", preferredWidth);
    r.Field("preferredHeight", preferredHeight);
    r.Field("flexibleWidth", flexibleWidth);
    r.Field("flexibleHeight", flexibleHeight);
}

}  // namespace Engine::UI
