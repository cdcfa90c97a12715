#pragma once
// Routes pointers to the UI. A press goes to the topmost graphic under it (one that blocks raycasts),
// or rather to the nearest object at or above it that handles presses; releasing on the same object
// clicks it unless the pointer was dragged (past dragThreshold pixels) by an object that drags, such
// as a scroll view. Positions are screen pixels from the top-left, as Engine::Input gives them.
// Each frame ProcessInput turns the mouse and the touches into these events; tests call them directly.
#include <cstdint>
#include <glm/vec2.hpp>

namespace Engine {
class GameObject;
}

namespace Engine::UI {

class Graphic;

class EventSystem {
public:
    static constexpr int kMousePointer = -1;
    /// Pixels a press may move before it turns into a drag.
    static inline float dragThreshold = 10;

    static void PointerDown(int pointerId, glm::vec2 position);
    static void PointerMove(int pointerId, glm::vec2 position);
    static void PointerUp(int pointerId, glm::vec2 position);
    /// Mouse wheel over `position`.
    static void Scroll(glm::vec2 position, float delta);
    /// Presses, moves and releases the pointer at `position` (tests, the autopilot).
    static void Click(glm::vec2 position, int pointerId = kMousePointer);

    /// The topmost graphic under `position` that catches pointers, or null.
    static Graphic* Raycast(glm::vec2 position);
    /// Whether a pointer at `position` would land on the UI (so game input can ignore it).
    static bool IsPointerOverUI(glm::vec2 position);
    /// Some pointer is pressed on the UI.
    static bool AnyPointerOnUI();

    /// Turns this frame's mouse and touch input into pointer events (the input phase calls it).
    static void ProcessInput();
    /// Forgets pointers (tests).
    static void Reset();
};

}  // namespace Engine::UI
