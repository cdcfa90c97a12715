// The click component's wiring (button, toggle, neither) and the frame-rate counter.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Composition.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "ui/FPSCounter.h"
#include "ui/baseBtnClickHelper.h"

namespace {

// The click helper is tested through a small subclass whose action writes into the same list as
// the fixture's sound listener, so one vector shows both what happened and in which order. Each
// click test creates an inactive object, adds the control if there is one, attaches and injects
// the helper, and activates it last, because the helper looks for its control on waking. The frame
// counter gets its frame times by hand through Step, so no real time has to pass.
class CountingClick : public Kerfuzz::UI::baseBtnClickHelper {
public:
    // Borrowed from the fixture. Attach sets it, which has to happen before the first click.
    std::vector<std::string>* order = nullptr;

protected:
    void _on_click() override { order->push_back("action"); }
};

// A container with just the event manager is enough here: no game or scene is loaded.
class ClickHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        Kerfuzz::App::ResetEngine();
        container_.BindSingle<EventManager>();
        container_.Build();
        bus().Subscribe<Game_PlaySound>(this, [this](Game_PlaySound& e) {
            // This form of any_cast throws if the name isn't a std::string, so a wrong type can't
            // pass unnoticed.
            order_.push_back(std::any_cast<std::string>(e.Name));
        });
    }
    void TearDown() override {
        bus().Unsubscribe<Game_PlaySound>(this);
        Engine::ResetRuntime();
    }
    EventManager& bus() { return container_.Resolve<EventManager>(); }
    CountingClick& Attach(Engine::GameObject& go) {
        auto& c = go.AddComponent<CountingClick>();
        c.order = &order_;
        return c;
    }
    Engine::Container container_;
    std::vector<std::string> order_;
};

TEST_F(ClickHelperTest, AButtonRunsTheActionThenTheClickSound) {
    // Built switched off so the component is injected before it wakes, as the scene loader does.
    auto& go = Engine::GameObject::Create("B");
    go.SetActive(false);
    auto& button = go.AddComponent<Engine::UI::Button>();
    Attach(go).Inject(container_);
    go.SetActive(true);
    button.Press();
    EXPECT_EQ(order_, (std::vector<std::string>{"action", "tap"}));
}

TEST_F(ClickHelperTest, AToggleClicksWhenSwitchedOnAndIsSilentWhenSwitchedOff) {
    auto& go = Engine::GameObject::Create("T");
    go.SetActive(false);
    auto& toggle = go.AddComponent<Engine::UI::Toggle>();
    Attach(go).Inject(container_);
    go.SetActive(true);
    toggle.SetIsOn(true);
    toggle.SetIsOn(false);
    // One pair for two changes: switching off adds neither the action nor the sound.
    EXPECT_EQ(order_, (std::vector<std::string>{"action", "tap"}));
}

TEST_F(ClickHelperTest, AnObjectWithNeitherControlIsAClearErrorWhenItWakes) {
    Engine::ScopedLogCapture log;
    auto& go = Engine::GameObject::Create("Nothing");
    go.SetActive(false);
    Attach(go).Inject(container_);
    go.SetActive(true);
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "Cant find Button or Toggle component on Nothing"));
}

TEST(FPSCounterTest, ShowsTheLowestRateOfEachHalfSecondAndSkipsEmptyFrames) {
    Kerfuzz::App::ResetEngine();
    auto& go = Engine::GameObject::Create("Fps");
    auto& text = go.AddComponent<Engine::UI::Text>();
    auto& fps = go.AddComponent<Kerfuzz::UI::FPSCounter>();
    fps.Step(0.0f);   // a paused frame: no division by zero, no rate
    fps.Step(-1.0f);
    // INT_MAX stands for no rate measured yet.
    EXPECT_EQ(fps.Minimum(), INT_MAX);
    fps.Step(1.0f / 60);
    fps.Step(1.0f / 25);  // the slow frame sets the minimum (its floor)
    fps.Step(1.0f / 60);
    EXPECT_EQ(fps.Minimum(), 25);
    EXPECT_EQ(text.text, "");
    // The frames so far add up to about 0.073 s, and 0.45 more makes 0.523. This frame's own rate,
    // 1 / 0.45 = 2.2, is floored to 2 and becomes the minimum shown.
    fps.Step(0.45f);  // crosses the half second: shown, then started again
    EXPECT_EQ(text.text, "2");
    EXPECT_EQ(fps.Minimum(), INT_MAX);
    Engine::ResetRuntime();
}

}  // namespace
