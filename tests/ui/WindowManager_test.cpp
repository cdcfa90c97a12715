// Window switching with the real bus, scene loader and container: the start-up request, the
// one-slot history, reopening, registration rules and windows that switch on their own.
#include "ui/WindowManager.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Composition.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "ui/Window.h"

namespace {

using Kerfuzz::UI::ChangeWindow;
using Kerfuzz::UI::GoPreviosWindow;
using Kerfuzz::UI::MainSceneWindows;
using Kerfuzz::UI::OnWindowChanged;
using Kerfuzz::UI::Window;
using Kerfuzz::UI::WindowManager;

// A window whose id comes from scene data, counting its opens and keeping the last parameter.
class ProbeWindow : public Window {
public:
    KERFUZZ_COMPONENT_TYPE(ProbeWindow)
    MainSceneWindows id = MainSceneWindows::None;
    // Counts calls to Open() on this window, so a refused request shows up as an unchanged number.
    int opens = 0;
    std::any lastParam;
    std::function<void()> onOpen;

    MainSceneWindows Type() const override { return id; }
    void Read(Engine::ComponentReader& r) override;
    // The count goes up first and the hook runs last, after the base class has opened the window.
    // A hook that asks for another window therefore does so while the request that opened this one
    // is still being handled.
    void Open() override {
        ++opens;
        Window::Open();
        if (onOpen) onOpen();
    }
    // Stores the parameter and then goes through Open(), so a request with a parameter still
    // counts as one open. lastParam stays empty for as long as this overload has not been called.
    void Open(const std::any& param) override {
        lastParam = param;
        Open();
    }
};
KERFUZZ_COMPONENT(ProbeWindow);

void ProbeWindow::Read(Engine::ComponentReader& r) { r.Field("id", id); }

// Each id becomes one object named after it: {1, 2} gives W1 and W2, each with a single
// ProbeWindow. Those names turn up in the registration messages that the duplicate test compares.
nlohmann::json SceneOf(const std::vector<int>& ids) {
    nlohmann::json objects = nlohmann::json::array();
    for (int id : ids)
        objects.push_back({{"name", "W" + std::to_string(id)}, {"components", {{{"type", "ProbeWindow"}, {"id", id}}}}});
    return {{"objects", objects}};
}

class WindowManagerTest : public ::testing::Test {
protected:
    // Only the bindings are made here. The container is built later by Build(), so a test can send
    // requests between building the services and loading a scene. The injector has to be set
    // before the first load, since it passes the container to the components.
    void SetUp() override {
        Kerfuzz::App::ResetEngine();
        container_ = std::make_unique<Engine::Container>();
        container_->BindSingle<EventManager>();
        auto settings = std::make_shared<WindowManager::Settings>();
        settings->MainWindow = MainSceneWindows::MainMenu;
        container_->BindInstance(settings);
        container_->BindSingle<WindowManager>();
        Engine::Container* c = container_.get();
        Engine::SceneManager::SetInjector([c](Engine::Component& component) { component.Inject(*c); });
    }
    // The unsubscribe needs the bus, so it is skipped when the test never built the container. The
    // injector holds a raw pointer to the container and is cleared before the container goes. The
    // container is released last, after the runtime reset.
    void TearDown() override {
        if (built_) bus().Unsubscribe<OnWindowChanged>(this);
        Engine::SceneManager::SetInjector({});
        Engine::ResetRuntime();
        container_.reset();
    }
    EventManager& bus() { return container_->Resolve<EventManager>(); }
    WindowManager& manager() { return container_->Resolve<WindowManager>(); }
    // Builds the services (the start-up request goes out) and loads a scene of windows.
    void Start(const std::vector<int>& ids) {
        Build();
        Load("Windows", ids);
    }
    // The subscription is made after the container is built, so announced_ records the
    // announcements sent from then on, in order.
    void Build() {
        container_->Build();
        built_ = true;
        bus().Subscribe<OnWindowChanged>(this, [this](OnWindowChanged& e) { announced_.push_back(e.Window); });
    }
    // A failed ASSERT_NE returns from this helper only; the calling test carries on with its next
    // line.
    void Load(const std::string& scene, const std::vector<int>& ids) {
        Engine::SceneManager::RegisterSceneData(scene, SceneOf(ids));
        ASSERT_NE(Engine::SceneManager::LoadScene(scene), nullptr);
    }
    // The unchecked cast holds because the scenes in these tests contain ProbeWindow components
    // and no other windows. A null result stays null, so callers can test for it.
    ProbeWindow* Get(MainSceneWindows type) { return static_cast<ProbeWindow*>(manager().GetWindow(type)); }
    void Change(MainSceneWindows type, bool reopen = false, std::any param = {}) {
        bus().Send(ChangeWindow{.Type = type, .CanReopen = reopen, .Param = std::move(param)});
    }
    // Asks for ids 0 to 6 in turn, so the result is in id order, not in the order of opening. A
    // window with a higher id would not be seen, and the bound must grow with the enum.
    std::vector<Window*> OpenWindows() {
        std::vector<Window*> open;
        for (int id = 0; id <= 6; ++id)
            if (Window* w = manager().GetWindow(static_cast<MainSceneWindows>(id)); w && w->gameObject().activeSelf())
                open.push_back(w);
        return open;
    }

    std::unique_ptr<Engine::Container> container_;
    // Raw pointers, compared by address only; they say nothing about whether the window still
    // exists.
    std::vector<Window*> announced_;
    bool built_ = false;
};

TEST_F(WindowManagerTest, TheStartUpRequestWaitsForTheSceneAndOpensOnlyTheMainWindowOnce) {
    Engine::ScopedLogCapture log;
    // Start() builds before it loads, so the start-up request finds no MainMenu. That gives the
    // warning checked below, and the request is kept until the scene brings the window. Ids 2 and
    // 5 are there to show that other windows stay closed.
    Start({1, 2, 5});
    ProbeWindow* menu = Get(MainSceneWindows::MainMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(OpenWindows(), std::vector<Window*>{menu});
    EXPECT_EQ(announced_, std::vector<Window*>{menu});
    EXPECT_EQ(menu->opens, 1);
    EXPECT_FALSE(manager().PendingWindow().has_value());
    EXPECT_EQ(manager().PreviosWindow(), nullptr);
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Warning, "Window MainMenu not registered"));
}

TEST_F(WindowManagerTest, ANewerRequestReplacesOneStillWaiting) {
    Build();
    // The start-up request for MainMenu is still waiting at this point. The scene then holds both
    // windows, so an older request that survived would show as MainMenu being open or as a second
    // announcement.
    Change(MainSceneWindows::Settings);
    Load("Windows", {1, 5});
    EXPECT_EQ(OpenWindows(), std::vector<Window*>{Get(MainSceneWindows::Settings)});
    EXPECT_EQ(announced_.size(), 1u);
}

TEST_F(WindowManagerTest, TheHistoryIsOneSlotSoTwoBacksReturnWhereTheyBegan) {
    Start({1, 2});
    Window* menu = Get(MainSceneWindows::MainMenu);
    Window* shop = Get(MainSceneWindows::Shop);
    Change(MainSceneWindows::Shop);
    EXPECT_EQ(OpenWindows(), std::vector<Window*>{shop});
    // Going back also records the window being left. The first back goes from shop to menu and
    // makes shop the previous one, so the second back returns to shop instead of going further
    // into the past.
    bus().Send<GoPreviosWindow>();
    EXPECT_EQ(OpenWindows(), std::vector<Window*>{menu});
    bus().Send<GoPreviosWindow>();
    EXPECT_EQ(OpenWindows(), std::vector<Window*>{shop});
    EXPECT_EQ(announced_, (std::vector<Window*>{menu, shop, menu, shop}));
}

TEST_F(WindowManagerTest, BackWithNothingBeforeDoesNothing) {
    Start({1});
    // The menu was the first window opened, so there is no previous one. The request must neither
    // close the menu nor announce it again.
    bus().Send<GoPreviosWindow>();
    EXPECT_EQ(OpenWindows(), std::vector<Window*>{Get(MainSceneWindows::MainMenu)});
    EXPECT_EQ(announced_.size(), 1u);
}

TEST_F(WindowManagerTest, AskingForTheOpenWindowChangesNothingUnlessReopenIsSet) {
    Start({1, 2});
    ProbeWindow* shop = Get(MainSceneWindows::Shop);
    Change(MainSceneWindows::Shop);
    // The ignored request carries a parameter on purpose: 7 must not reach the window, and the
    // menu must remain the previous window.
    Change(MainSceneWindows::Shop, false, 7);
    EXPECT_EQ(shop->opens, 1);
    EXPECT_FALSE(shop->lastParam.has_value());
    EXPECT_EQ(manager().PreviosWindow(), Get(MainSceneWindows::MainMenu));
    EXPECT_EQ(announced_.size(), 2u);

    Change(MainSceneWindows::Shop, true, 7);
    EXPECT_EQ(shop->opens, 2);
    ASSERT_TRUE(shop->lastParam.has_value());
    EXPECT_EQ(std::any_cast<int>(shop->lastParam), 7);
    // Reopening counts as a switch from the window to itself, so shop takes the history slot and
    // the menu is forgotten.
    EXPECT_EQ(manager().PreviosWindow(), shop);
    EXPECT_TRUE(shop->gameObject().activeSelf());
    EXPECT_EQ(announced_.size(), 3u);
}

TEST_F(WindowManagerTest, AWindowThatSwitchesAwayWhileOpeningIsNotAnnounced) {
    Start({1, 6});
    ProbeWindow* menu = Get(MainSceneWindows::MainMenu);
    ProbeWindow* confirmation = Get(MainSceneWindows::ConfirmationSkin);
    // The hook sends a second request from inside Open(), so the switch to the menu finishes
    // before the request for the confirmation window returns.
    confirmation->onOpen = [this] { Change(MainSceneWindows::MainMenu); };
    // Drops the announcement of the start-up menu, leaving only what the nested switch sends.
    announced_.clear();
    Change(MainSceneWindows::ConfirmationSkin, false, std::string("skin"));
    EXPECT_EQ(announced_, std::vector<Window*>{menu});
    EXPECT_EQ(OpenWindows(), std::vector<Window*>{menu});
    EXPECT_EQ(manager().ActiveWindow(), menu);
}

TEST_F(WindowManagerTest, ASecondLiveWindowOfOneIdIsRefusedAndTheFirstStays) {
    Start({1});
    Window* first = Get(MainSceneWindows::MainMenu);
    auto& go = Engine::GameObject::Create("Copy");
    auto& second = go.AddComponent<ProbeWindow>();
    // The id is still None while the component is being added, so the explicit RegisterWindow call
    // below is what presents a second MainMenu.
    second.id = MainSceneWindows::MainMenu;
    try {
        manager().RegisterWindow(second);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // The text is compared letter for letter, spelling included. W1 is the object of the
        // window registered first, not of the one refused.
        EXPECT_EQ(std::string(e.what()), "Window MainMenu alredi registered as ProbeWindow (W1)");
    }
    EXPECT_EQ(Get(MainSceneWindows::MainMenu), first);
    // Built by the loader, the duplicate is logged and stays hidden instead of breaking the load.
    Engine::ScopedLogCapture log;
    // This scene is loaded beside the first, and its object is called W1 too. The message alone
    // cannot tell the two apart, so the pointer is compared as well.
    Load("Copies", {1});
    EXPECT_EQ(Get(MainSceneWindows::MainMenu), first);
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "Window MainMenu alredi registered as ProbeWindow (W1)"));
    EXPECT_FALSE(Engine::SceneManager::GetSceneByName("Copies")->Find("W1")->activeSelf());
}

TEST_F(WindowManagerTest, AfterTheSceneReloadsTheNewWindowsReplaceTheDestroyedOnes) {
    Start({1, 2});
    Change(MainSceneWindows::Shop);
    Engine::SceneManager::UnloadSceneAsync("Windows");
    // The unload is asynchronous, so frames have to run before the destroyed windows are gone from
    // the manager.
    Engine::Loop::RunFrames(2);
    EXPECT_EQ(manager().ActiveWindow(), nullptr);
    EXPECT_EQ(manager().PreviosWindow(), nullptr);
    EXPECT_EQ(Get(MainSceneWindows::Shop), nullptr);

    Load("Windows", {1, 2});
    ProbeWindow* menu = Get(MainSceneWindows::MainMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(OpenWindows().empty());  // nothing asked for a window since
    announced_.clear();
    Change(MainSceneWindows::MainMenu);
    EXPECT_EQ(announced_, std::vector<Window*>{menu});
    // The destroyed shop was neither closed nor kept as the window to go back to.
    EXPECT_EQ(manager().PreviosWindow(), nullptr);
    bus().Send<GoPreviosWindow>();
    EXPECT_EQ(manager().ActiveWindow(), menu);
}

TEST_F(WindowManagerTest, TheHeaderTableAnswersTheFirstMatchingRow) {
    WindowManager::Settings s;
    // Shop has two rows, Settings has one with an empty name and Skins has none. The checks
    // separate an empty header, which is a value, from a missing row, which gives no value.
    nlohmann::json j = nlohmann::json::parse(
        R"({"MainWindow":2,"WindowsNames":[{"Type":2,"Name":"Window.Shop"},{"Type":2,"Name":"Other"},{"Type":5,"Name":""}]})");
    j.get_to(s);
    EXPECT_EQ(s.MainWindow, MainSceneWindows::Shop);
    EXPECT_EQ(s.HeaderOf(MainSceneWindows::Shop), "Window.Shop");
    EXPECT_EQ(s.HeaderOf(MainSceneWindows::Settings), "");
    EXPECT_FALSE(s.HeaderOf(MainSceneWindows::Skins).has_value());
}

}  // namespace
