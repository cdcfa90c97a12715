#pragma once
// A window known by the id its scene data gives, with nothing inside but its frame: it opens with the
// top panel's header and closes. Stands for a window whose own contents are built elsewhere.
#include "engine/core/ComponentRegistry.h"
#include "ui/Window.h"

namespace Kerfuzz::UI {

class HeaderOnlyWindow : public Window {
public:
    KERFUZZ_COMPONENT_TYPE(HeaderOnlyWindow)
    MainSceneWindows windowType = MainSceneWindows::None;

    MainSceneWindows Type() const override { return windowType; }
    void Read(Engine::ComponentReader& r) override;
};

}  // namespace Kerfuzz::UI
