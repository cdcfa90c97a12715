#pragma once
// Base of every window of the main scene. A window never shows itself: once injected it registers
// with the WindowManager and hides, and from then on only the manager opens and closes it (in
// answer to ChangeWindow and GoPreviosWindow).
//
//   class ShopWindow : public Kerfuzz::UI::Window {
//   public:
//       KERFUZZ_COMPONENT_TYPE(ShopWindow)
//       MainSceneWindows Type() const override { return MainSceneWindows::Shop; }
//   protected:
//       void InjectWindow(Engine::Container& c) override { _shopManager = &c.Resolve<ShopManager>(); }
//   };
#include <any>
#include <string>

#include "engine/core/Component.h"
#include "ui/MainSceneWindows.h"

class EventManager;

namespace Kerfuzz::UI {

class WindowManager;

class Window : public Engine::Component {
public:
    /// This window's id; each window class returns its own constant.
    virtual MainSceneWindows Type() const = 0;
    /// Shows the window's scene object.
    virtual void Open();
    /// Shows the window with a parameter; the base ignores it and calls Open().
    virtual void Open(const std::any& param);
    /// Hides the window's scene object.
    virtual void Close();

    /// Pulls the bus and the manager, then the subclass's own references (InjectWindow), then
    /// registers and hides the window (OnInject).
    void Inject(Engine::Container& c) final;
    /// "ShopWindow (MenuCanvas/ShopWindow)": for logs and errors.
    std::string Describe() const;

protected:
    /// The subclass's own references; the bus and the manager are already set.
    virtual void InjectWindow(Engine::Container&) {}

    EventManager* _event_manager = nullptr;
    WindowManager* _window_manager = nullptr;

private:
    void OnInject();
    void Register();
};

}  // namespace Kerfuzz::UI
