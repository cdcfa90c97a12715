#pragma once
// A window with nothing of its own yet: it opens with its header and closes.
#include "engine/core/ComponentRegistry.h"
#include "ui/Window.h"

namespace Kerfuzz::UI {

class ComingSoonWindow : public Window {
public:
    KERFUZZ_COMPONENT_TYPE(ComingSoonWindow)
    MainSceneWindows Type() const override { return MainSceneWindows::None; }
};

}  // namespace Kerfuzz::UI
