#pragma once
// Turns the laid-out canvases into Dear ImGui draw lists: every graphic in order with its clipping,
// tint and group alpha, then the open drop-down list on top. Owns the ImGui context and the fonts.
// Without a window it still builds draw lists (benchmarks; nothing is shown).
#include <glm/vec2.hpp>

#include <memory>

#include "engine/ui/UI.h"
#include "engine/ui/UIFonts.h"

struct ImGuiContext;
struct ImDrawData;
struct ImDrawList;

namespace Engine::UI {

class CanvasPainter {
public:
    /// `platformBackend`: an ImGui platform backend (SDL) sets the display size each frame.
    explicit CanvasPainter(const UISettings& settings, bool platformBackend = false);
    ~CanvasPainter();
    CanvasPainter(const CanvasPainter&) = delete;
    CanvasPainter& operator=(const CanvasPainter&) = delete;

    ImGuiContext* context() const { return context_; }
    const UIFonts& fonts() const { return fonts_; }
    bool fontsFound() const { return fontsFound_; }

    /// One ImGui frame: lays out for `screen` pixels, draws every canvas, and ends the frame.
    ImDrawData* BuildFrame(glm::vec2 screen, float deltaTime);
    /// Draws the current layout into `list`.
    void Paint(ImDrawList& list, glm::vec2 screen) const;

private:
    ImGuiContext* context_ = nullptr;
    UIFonts fonts_;
    bool fontsFound_ = false;
    bool platformBackend_ = false;
};

}  // namespace Engine::UI
