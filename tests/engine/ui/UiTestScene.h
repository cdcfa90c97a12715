/*
 * Gives the UI tests a fixture that fixes the screen size, creates a root canvas and clears the
 * runtime after each test. Node builds a rectangle from its anchors, Box adds an image to a
 * centred one, and ScreenRect and Centre turn the result into screen pixels for aiming pointers.
 */
#pragma once
// A canvas on a 960x540 screen (half the 1920x1080 reference, so one canvas unit is half a pixel)
// and helpers to hang rectangles under it.
#include <gtest/gtest.h>

#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/routines/Routines.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "engine/core/Runtime.h"

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the canvas is created, so the tests don't depend on a real window.
        Engine::UI::SetScreenSize(glm::vec2{960, 540});
        Engine::UI::SetScreenSafeArea(std::nullopt);
        canvas_ = &Canvas("Canvas");
    }
    void TearDown() override {
        // Forgets pointer state first, so a press left open by one test can't leak into the next;
        // the screen overrides and the runtime follow.
        Engine::UI::EventSystem::Reset();
        Engine::UI::SetScreenSize(std::nullopt);
        Engine::UI::SetScreenSafeArea(std::nullopt);
        Engine::ResetRuntime();
    }

    static Engine::GameObject& Canvas(const char* name, int order = 0) {
        auto& go = Engine::GameObject::Create(name);
        go.AddComponent<Engine::UI::Canvas>().sortingOrder = order;
        return go;
    }
    /// A rectangle under `parent` (the canvas when null).
    Engine::GameObject& Node(const char* name, Engine::GameObject* parent, glm::vec2 anchorMin, glm::vec2 anchorMax,
                             glm::vec2 position, glm::vec2 size, glm::vec2 pivot = {0.5f, 0.5f}) {
        auto& go = Engine::GameObject::Create(name);
        go.transform().SetParent(&(parent ? *parent : *canvas_).transform(), false);
        auto& rt = Engine::UI::RectTransform::Of(go);
        rt.anchorMin = anchorMin;
        rt.anchorMax = anchorMax;
        rt.anchoredPosition = position;
        // Added to the span between the anchors: with equal anchors it is the full size, and with
        // anchors (0, 0) to (1, 1) a size of 0 fills the parent.
        rt.sizeDelta = size;
        rt.pivot = pivot;
        return go;
    }
    /// A centred box of `size` canvas units at `position` with an image that catches pointers.
    Engine::GameObject& Box(const char* name, Engine::GameObject* parent, glm::vec2 position, glm::vec2 size) {
        auto& go = Node(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
        go.AddComponent<Engine::UI::Image>();
        return go;
    }
    static Engine::UI::Rect ScreenRect(Engine::GameObject& go) {
        // Tests move and add objects without running a frame, so the layout is brought up to date
        // before the rectangle is read.
        Engine::UI::UpdateLayout();
        return Engine::UI::RectTransform::Of(go).screenRect();
    }
    static glm::vec2 Centre(Engine::GameObject& go) { return ScreenRect(go).center(); }

    // Set by SetUp for each test. Node falls back on it when no parent is given, so it must not be
    // called earlier.
    Engine::GameObject* canvas_ = nullptr;
};

inline void PrintTo(const Engine::UI::Rect& r, std::ostream* os) {
    *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}
