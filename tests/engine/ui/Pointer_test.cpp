/*
 * Feeds EventSystem presses, moves, releases and wheel steps, then checks which graphic is hit and
 * how the controls under it answer. The objects come from the UiTest helpers or from scene data,
 * and most tests aim with Centre, which lays the canvas out before it reads a rectangle. Positions
 * given to EventSystem are screen pixels with y growing downward, while rectangles are placed in
 * canvas units with y growing upward: a box at (0, 100) has its centre 50 pixels above the middle
 * of the screen. A press and its release are paired by pointer id, so both calls of a gesture must
 * pass the same one.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/core/Scene.h"
#include "engine/input/LookPad.h"
#include "engine/input/OnScreenButton.h"
#include "engine/input/OnScreenJoystick.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/LookPadView.h"
#include "engine/ui/OnScreenButtonView.h"
#include "engine/ui/OnScreenJoystickView.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace {

using Engine::UI::EventSystem;

// Gives the name of the object hit at `p`, or an empty string when nothing is hit, so a miss can
// sit in the same table as the hits.
std::string HitName(glm::vec2 p) {
    auto* g = EventSystem::Raycast(p);
    return g ? g->gameObject().name() : "";
}

TEST_F(UiTest, TheTopmostGraphicThatCatchesPointersIsHit) {
    // Covers pixels x 380 to 580 and y 170 to 370. The points in the table lie inside it, except
    // the last, so a box that lets the pointer through shows up as "back".
    auto& back = Box("back", nullptr, {0, 0}, {400, 400});
    Box("front", &back, {0, 0}, {100, 100});
    auto& glass = Box("glass", nullptr, {100, 0}, {100, 100});  // later sibling: drawn over back
    glass.GetComponent<Engine::UI::Image>()->raycastTarget = false;
    auto& ghost = Box("ghost", nullptr, {-100, 0}, {100, 100});
    // The image of this box still catches pointers by itself; it is the group on the same object
    // that must take it out of the raycast.
    ghost.AddComponent<Engine::UI::CanvasGroup>().blocksRaycasts = false;
    auto& off = Box("off", nullptr, {0, 100}, {100, 100});
    off.SetActive(false);
    auto& overlay = Canvas("Overlay", 5);
    // Spans y 320 to 370, still inside "back", so only the order of the two canvases decides the
    // hit at (480, 345).
    auto& popup = Box("popup", &overlay, {0, -150}, {100, 100});
    Canvas("Under", -5);

    struct Case {
        glm::vec2 at;
        const char* hit;
    };
    // The middle of the screen is (480, 270) and 100 units are 50 pixels, so "front" spans x 455
    // to 505 and y 245 to 295. The point (450, 240) misses its corner by 5 pixels and also lies
    // above "ghost".
    const std::vector<Case> cases = {
        {{480, 270}, "front"},          // a child draws over its parent
        {{450, 240}, "back"},
        {{530, 270}, "back"},           // not a raycast target: the pointer goes through
        {{430, 270}, "back"},           // a group that lets pointers through
        {{480, 220}, "back"},           // switched off
        {{480, 345}, "popup"},          // the canvas with the higher order is on top
        {{10, 10}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(HitName(c.at), c.hit) << c.at.x << "," << c.at.y;
    EXPECT_TRUE(EventSystem::IsPointerOverUI(Centre(popup)));
    EXPECT_FALSE(EventSystem::IsPointerOverUI({10, 10}));
}

// A click needs its press and its release on the same control. Children without a handler of their
// own pass it up, and either the button or a CanvasGroup can block it.
TEST_F(UiTest, AButtonClicksOnPressAndReleaseOnItWhileInteractable) {
    auto& go = Box("play", nullptr, {0, 0}, {200, 100});
    auto& label = Box("label", &go, {0, 0}, {150, 50});
    label.AddComponent<Engine::UI::Text>();
    auto& button = go.AddComponent<Engine::UI::Button>();
    auto& elsewhere = Box("elsewhere", nullptr, {400, 0}, {100, 100});
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });

    EventSystem::Click(Centre(label));               // through its label
    // The button spans x 430 to 530 and its label only 442.5 to 517.5, so x 520 hits the button's
    // own image rather than the label.
    EventSystem::Click({Centre(go).x + 40, Centre(go).y}, 7);  // a finger
    EXPECT_EQ(clicks, 2);

    // Neither half of these two gestures may count: the first has only its press on the button,
    // the second only its release.
    EventSystem::PointerDown(-1, Centre(go));        // pressed here, released elsewhere
    EventSystem::PointerUp(-1, Centre(elsewhere));
    EventSystem::PointerDown(-1, Centre(elsewhere));  // and the other way round
    EventSystem::PointerUp(-1, Centre(go));
    EXPECT_EQ(clicks, 2);

    button.interactable = false;
    EventSystem::Click(Centre(go));
    // Switched back on so that the next click is stopped by the group alone; otherwise the check
    // could not tell the two causes apart.
    button.interactable = true;
    go.AddComponent<Engine::UI::CanvasGroup>().interactable = false;
    EventSystem::Click(Centre(go));
    EXPECT_EQ(clicks, 2);

    // With the group interactable again, the click must reach the new listener. `clicks` staying
    // at 2 shows that the removed one is no longer called.
    go.GetComponent<Engine::UI::CanvasGroup>()->interactable = true;
    button.onClick.RemoveAllListeners();
    int replaced = 0;
    button.onClick.AddListener([&] { ++replaced; });
    EventSystem::Click(Centre(go));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(replaced, 1);
}

// Covers a toggle on its own, then two in a group, and records the notifications in order because
// the order is part of what is checked.
TEST_F(UiTest, AToggleFlipsOnClickAndAGroupKeepsOneOn) {
    // Stretched over the whole canvas with no image, so it holds the toggles without catching
    // pointers itself.
    auto& groupObject = Node("tabs", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto& group = groupObject.AddComponent<Engine::UI::ToggleGroup>();
    std::vector<Engine::UI::Toggle*> toggles;
    std::vector<std::string> heard;
    for (int i = 0; i < 2; ++i) {
        // The boxes are 200 units wide and their centres 300 apart, so they don't overlap and each
        // click has one target.
        auto& go = Box(i ? "b" : "a", &groupObject, {i * 300.0f, 0}, {200, 100});
        auto& check = Box("check", &go, {0, 0}, {50, 50});
        auto& t = go.AddComponent<Engine::UI::Toggle>();
        t.graphic = check.GetComponent<Engine::UI::Image>();
        // The name is captured by value because `go` ends with the loop pass, while `heard`
        // outlives the clicks and is captured by reference.
        t.onValueChanged.AddListener([&heard, name = go.name()](bool on) { heard.push_back(name + (on ? " on" : " off")); });
        toggles.push_back(&t);
    }
    auto& a = *toggles[0];
    auto& b = *toggles[1];

    EventSystem::Click(Centre(a.gameObject()));
    EXPECT_TRUE(a.isOn());
    EXPECT_TRUE(a.graphic->enabled());
    EXPECT_EQ(heard, (std::vector<std::string>{"a on"}));

    // `a` is already on when it joins and `b` is off, so the group starts with one toggle on.
    a.SetGroup(&group);
    b.SetGroup(&group);
    EventSystem::Click(Centre(b.gameObject()));
    EXPECT_TRUE(b.isOn());
    EXPECT_FALSE(a.isOn());
    EXPECT_FALSE(a.graphic->enabled());
    // The toggle that loses its place reports before the one that was clicked.
    EXPECT_EQ(heard, (std::vector<std::string>{"a on", "a off", "b on"}));

    EventSystem::Click(Centre(b.gameObject()));  // the chosen one of a group stays on
    b.SetIsOn(true);                             // no change, no call
    a.SetIsOnWithoutNotify(false);
    EXPECT_TRUE(b.isOn());
    EXPECT_EQ(heard.size(), 3u);

    // With this set, the click that was ignored above now switches the last toggle off and
    // notifies.
    group.allowSwitchOff = true;
    EventSystem::Click(Centre(b.gameObject()));
    EXPECT_FALSE(b.isOn());
    EXPECT_EQ(heard.back(), "b off");
}

// An open list has to take clicks over the whole screen: one on an option chooses it, one
// elsewhere only closes the list, and neither may reach the button underneath.
TEST_F(UiTest, ADropdownOpensChoosesAndClosesWithoutClickingWhatLiesBelow) {
    auto& go = Box("language", nullptr, {0, 200}, {300, 60});
    auto& caption = Box("caption", &go, {0, 0}, {300, 60});
    auto& dropdown = go.AddComponent<Engine::UI::Dropdown>();
    dropdown.captionText = &caption.AddComponent<Engine::UI::Text>();
    dropdown.AddOptions({"English", "Русский", "Ελληνικά"});
    // Spans y 195 to 345, which overlaps the open list but not the control itself at y 155 to 185.
    auto& under = Box("under", nullptr, {0, 0}, {300, 300});
    int underClicks = 0;
    under.AddComponent<Engine::UI::Button>().onClick.AddListener([&] { ++underClicks; });
    auto& trigger = go.AddComponent<Engine::UI::EventTrigger>();
    int opened = 0;
    // Sits on the same object as the dropdown, so this checks that one click reaches both
    // components.
    trigger.Add(Engine::UI::EventTriggerType::PointerClick).callback.AddListener([&](const auto&) { ++opened; });
    std::vector<int> values;
    dropdown.onValueChanged.AddListener([&](int v) { values.push_back(v); });

    // No frame has run yet, so the caption must be filled as soon as the options are added.
    EXPECT_EQ(dropdown.captionText->text, "English");
    EventSystem::Click(Centre(go));
    ASSERT_TRUE(dropdown.IsExpanded());
    EXPECT_EQ(opened, 1);
    // The list hangs below the control, one option per control height; the third option lies over "under".
    const Engine::UI::Rect list = dropdown.ListRect();
    EXPECT_FLOAT_EQ(list.y, ScreenRect(go).y + ScreenRect(go).height);
    // The middle of the last of three equal parts is at 5/6 of the height. With 30 pixels an
    // option the list runs from y 185 to 275, which puts this point at y 260.
    const glm::vec2 third{list.center().x, list.y + list.height * 5 / 6};
    EXPECT_EQ(dropdown.OptionAt(third), 2);
    // Nothing is drawn in this corner, yet it counts as UI while the list is open; this is what
    // keeps an outside click from falling through.
    EXPECT_TRUE(EventSystem::IsPointerOverUI({5, 5}));
    EventSystem::Click(third);
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_EQ(dropdown.value(), 2);
    EXPECT_EQ(dropdown.captionText->text, "Ελληνικά");
    EXPECT_EQ(values, std::vector<int>{2});
    EXPECT_EQ(underClicks, 0);

    // Open again and click outside: closed, nothing chosen, nothing below clicked.
    EventSystem::Click(Centre(go));
    EventSystem::Click(Centre(under) + glm::vec2(0, 60));
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_EQ(values.size(), 1u);
    EXPECT_EQ(underClicks, 0);
    // The same point, (480, 330), now clicks the button, which shows that the closed list no
    // longer blocks it.
    EventSystem::Click(Centre(under) + glm::vec2(0, 60));
    EXPECT_EQ(underClicks, 1);

    dropdown.SetValue(9);  // clamped to the last option, which is already chosen
    // Moves the value from 2 to 0 without a call, so `values` still holds the one choice made by a
    // click.
    dropdown.SetValueWithoutNotify(0);
    EXPECT_EQ(dropdown.value(), 0);
    EXPECT_EQ(values.size(), 1u);
    dropdown.ClearOptions();
    EXPECT_EQ(dropdown.captionText->text, "");
}

// A vertical scroll view with a linked scroll bar, shared by the scrolling tests. The view is 200
// pixels high and the content 500, which leaves 300 pixels, or 600 units, of travel.
class ScrollTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // A 400x400 view port over a column of ten 100-unit rows (1000 units), scrolled to the top.
        view_ = &Box("view", nullptr, {0, 0}, {400, 400});
        view_->AddComponent<Engine::UI::RectMask2D>();
        // Anchored and pivoted at the top edge of the view, so the content starts at the top and
        // its extra height hangs below. Its width follows the view, as the anchors span it and the
        // size adds 0.
        content_ = &Node("content", view_, {0, 1}, {1, 1}, {0, 0}, {0, 1000}, {0.5f, 1});
        auto& column = content_->AddComponent<Engine::UI::VerticalLayoutGroup>();
        column.childControlWidth = column.childControlHeight = true;
        for (int i = 0; i < 10; ++i) {
            auto& row = Box("row", content_, {0, 0}, {100, 100});
            // The rows share one counter, so a test learns how many clicks got through but not
            // which row took them.
            row.AddComponent<Engine::UI::Button>().onClick.AddListener([this] { ++rowClicks_; });
        }
        bar_ = &Node("bar", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 0}, {40, 400});
        bar_->AddComponent<Engine::UI::Image>();
        auto& handle = Node("handle", bar_, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        scrollbar_ = &bar_->AddComponent<Engine::UI::Scrollbar>();
        // Puts value 1 at the top, the same sense as verticalNormalizedPosition, so the two can be
        // compared directly.
        scrollbar_->direction = Engine::UI::Scrollbar::Direction::BottomToTop;
        scrollbar_->handleRect = &Engine::UI::RectTransform::Of(handle);
        scroll_ = &view_->AddComponent<Engine::UI::ScrollRect>();
        scroll_->content = &Engine::UI::RectTransform::Of(*content_);
        scroll_->horizontal = false;
        // Without inertia the content stays where the drag leaves it, so positions can be checked
        // right after the release.
        scroll_->inertia = false;
        scroll_->verticalScrollbar = scrollbar_;
        Engine::Loop::RunFrame(1.0f / 60);  // Start links the scroll bar
    }
    Engine::UI::Rect View() { return ScreenRect(*view_); }
    Engine::UI::Rect Content() { return ScreenRect(*content_); }
    // Moves in four equal steps rather than one jump, so the scroll view sees a drag in progress.
    // The release comes at the same point as the last move.
    void Drag(glm::vec2 from, glm::vec2 to) {
        EventSystem::PointerDown(-1, from);
        for (int i = 1; i <= 4; ++i) EventSystem::PointerMove(-1, from + (to - from) * (i / 4.0f));
        EventSystem::PointerUp(-1, to);
    }

    Engine::GameObject* view_ = nullptr;
    Engine::GameObject* content_ = nullptr;
    Engine::GameObject* bar_ = nullptr;
    Engine::UI::ScrollRect* scroll_ = nullptr;
    Engine::UI::Scrollbar* scrollbar_ = nullptr;
    int rowClicks_ = 0;
};

TEST_F(ScrollTest, ScrollingToEitherEndLinesTheContentUpWithTheViewPort) {
    EXPECT_FLOAT_EQ(scroll_->verticalNormalizedPosition(), 1);
    EXPECT_FLOAT_EQ(Content().y, View().y);
    // The handle shows the visible share of the content: 400 of 1000 units.
    EXPECT_FLOAT_EQ(scrollbar_->size(), 0.4f);

    scroll_->ScrollToBottom();
    EXPECT_FLOAT_EQ(scroll_->verticalNormalizedPosition(), 0);
    EXPECT_FLOAT_EQ(Content().y + Content().height, View().y + View().height);
    EXPECT_FLOAT_EQ(scrollbar_->value(), 0);

    scroll_->SetVerticalNormalizedPosition(0.5f);  // half of the 600 units of travel
    EXPECT_NEAR(Content().y, View().y - 150, 0.01f);
    scroll_->ScrollToTop();
    EXPECT_FLOAT_EQ(Content().y, View().y);
}

// Each drag starts on a row's button, so the press has to turn into a scroll instead of a click on
// release.
TEST_F(ScrollTest, DraggingMovesTheContentWithinItsEndsAndNeverClicksARow) {
    const glm::vec2 c = View().center();
    Drag(c, c - glm::vec2(0, 100));  // pull up by 100 px = 200 units
    EXPECT_NEAR(Content().y, View().y - 100, 0.01f);
    // From the top at 1, 200 of the 600 units of travel leave about 0.667.
    EXPECT_NEAR(scroll_->verticalNormalizedPosition(), 1 - 200.0f / 600, 1e-4f);
    EXPECT_EQ(rowClicks_, 0);

    Drag(c, c - glm::vec2(0, 1000));  // far past the bottom end
    EXPECT_FLOAT_EQ(scroll_->verticalNormalizedPosition(), 0);
    Drag(c, c + glm::vec2(0, 1000));
    EXPECT_FLOAT_EQ(scroll_->verticalNormalizedPosition(), 1);

    // The wheel scrolls 40 units a step; the bar moves the content too.
    EventSystem::Scroll(c, -3);
    // Three steps of 40 units are 120 units, which is 60 pixels.
    EXPECT_NEAR(Content().y, View().y - 60, 0.01f);
    scrollbar_->SetValue(0);
    EXPECT_FLOAT_EQ(scroll_->verticalNormalizedPosition(), 0);

    // A row hidden by the view port can't be hit; a visible one clicks.
    EXPECT_EQ(HitName({c.x, View().y - 20}), "");
    EventSystem::Click(c);
    // Also proves that the long drags above added no click, as the counter was last checked before
    // them.
    EXPECT_EQ(rowClicks_, 1);
}

// Three touch controls are driven by separate pointer ids. Their state is read straight after each
// event, with no frame run in between.
TEST_F(UiTest, TheInputKitControlsFollowTheirRectangles) {
    auto& stickObject = Node("stick", nullptr, {0, 0}, {0, 0}, {300, 300}, {300, 300});  // centre (150, 390) px
    auto& stick = stickObject.AddComponent<Engine::OnScreenJoystick>();
    stick.useAxesWhenIdle = false;
    stickObject.AddComponent<Engine::UI::OnScreenJoystickView>();
    // Its centre is at (830, 420), inside the right half that the look pad fills, so the two
    // compete for the same touch.
    auto& jumpObject = Node("jump", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {700, -300}, {160, 160});
    auto& jump = jumpObject.AddComponent<Engine::OnScreenButton>();
    jumpObject.AddComponent<Engine::UI::OnScreenButtonView>();
    auto& padObject = Node("look", nullptr, {0.5f, 0}, {1, 1}, {0, 0}, {0, 0});
    padObject.AddComponent<Engine::LookPad>();
    padObject.AddComponent<Engine::UI::LookPadView>();
    // Later siblings are hit first. The pad was added last and would otherwise take the press
    // meant for the jump button.
    padObject.transform().SetSiblingIndex(0);  // under the buttons

    const glm::vec2 centre = Centre(stickObject);
    EventSystem::PointerDown(1, centre);
    EventSystem::PointerMove(1, centre + glm::vec2(3, 0));  // sticks react before the drag threshold
    // The stick is 300 units wide, a radius of 75 pixels, so 3 pixels give 0.04.
    EXPECT_NEAR(stick.Vector().x, 3.0f / 75, 1e-4f);
    EventSystem::PointerMove(1, centre + glm::vec2(0, -300));  // far up: full length, clamped
    // Up is negative in screen pixels but positive in the stick's vector.
    EXPECT_NEAR(stick.Vector().y, 1.0f, 1e-4f);

    EventSystem::PointerDown(2, Centre(jumpObject));  // a second finger, at the same time
    EXPECT_TRUE(jump.IsPressed());
    EventSystem::PointerUp(2, Centre(jumpObject));
    EXPECT_FALSE(jump.IsPressed());
    // The stick is let go by pointer id 1; the finger was last far above this point.
    EventSystem::PointerUp(1, centre);
    EXPECT_FALSE(stick.IsDragging());

    auto* pad = padObject.GetComponent<Engine::LookPad>();
    // In the right half but clear of the jump button, which spans x 790 to 870 and y 380 to 460.
    EventSystem::PointerDown(3, {800, 100});
    EXPECT_TRUE(pad->IsPressed());
    EventSystem::PointerUp(3, {800, 100});
    EXPECT_FALSE(pad->IsPressed());
}

}  // namespace

namespace {

// Part references such as "./Shade" start from the object that holds the component, so they can
// only be resolved once its children exist.
TEST_F(UiTest, ControlsBuiltFromSceneDataFindTheirPartsByPath) {
    Engine::SceneManager::RegisterSceneData("Menu", nlohmann::json::parse(R"({"objects":[
      {"name":"Canvas","components":[{"type":"Canvas","sortingOrder":3}],"children":[
        {"name":"Play","components":[
           {"type":"RectTransform","anchorMin":[0.5,0],"anchorMax":[0.5,0],"anchoredPosition":[0,120],"sizeDelta":[360,110]},
           {"type":"Image","color":"#33B34DFF","cornerRadius":12},
           {"type":"Button","targetGraphic":"./Shade","pressedColor":[0.5,0.5,0.5,1]}],
         "children":[{"name":"Shade","components":[{"type":"RectTransform","stretch":true},{"type":"Image","raycastTarget":false}]}]},
        {"name":"Language","components":[
           {"type":"RectTransform","sizeDelta":[300,60]},{"type":"Image"},
           {"type":"Dropdown","options":["English","Deutsch"],"value":1,"captionText":"./Caption"}],
         "children":[{"name":"Caption","components":[{"type":"RectTransform","stretch":true},{"type":"Text","fontSize":30}]}]}]}]})"));
    Engine::Scene* scene = Engine::SceneManager::LoadScene("Menu");
    ASSERT_NE(scene, nullptr);
    Engine::GameObject* play = scene->Find("Canvas/Play");
    ASSERT_NE(play, nullptr);
    auto* button = play->GetComponent<Engine::UI::Button>();
    ASSERT_NE(button, nullptr);
    // The reference must point to the child's image, not to the one on the button's own object.
    EXPECT_EQ(button->targetGraphic, scene->Find("Canvas/Play/Shade")->GetComponent<Engine::UI::Image>());
    EXPECT_NEAR(play->GetComponent<Engine::UI::Image>()->color.g, 0xB3 / 255.0f, 1e-4f);

    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    EventSystem::Click(Centre(*play));  // the shade lets pointers through to the button's own image
    EXPECT_EQ(clicks, 1);
    auto* dropdown = scene->Find("Canvas/Language")->GetComponent<Engine::UI::Dropdown>();
    // Lets the dropdown start before its caption is read; value 1 picks the second option.
    Engine::Loop::RunFrame(1.0f / 60);
    EXPECT_EQ(dropdown->captionText->text, "Deutsch");
}

}  // namespace
