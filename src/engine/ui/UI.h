#pragma once
// The UI module: canvases of retained components (RectTransform, Image, Text, Button, Toggle,
// Dropdown, ScrollRect ...) laid out over the screen, hit by pointers and drawn with Dear ImGui's draw
// lists after the 3D scene. Headless, layout, hit testing and clicks work the same and nothing is drawn.
//
//   auto& go = Engine::GameObject::Create("Play");
//   go.transform().SetParent(&canvasObject.transform());
//   auto& rt = Engine::UI::RectTransform::Of(go);
//   rt.anchorMin = rt.anchorMax = {0.5f, 0.0f};       // bottom centre of the canvas
//   rt.anchoredPosition = {0, 120};
//   rt.sizeDelta = {360, 110};
//   go.AddComponent<Engine::UI::Image>().color = {0.2f, 0.7f, 0.3f, 1};
//   go.AddComponent<Engine::UI::Button>().onClick.AddListener([] { StartGame(); });
#include <functional>
#include <glm/vec2.hpp>
#include <optional>
#include <string>

#include "engine/ui/Rect.h"

namespace Engine::UI {

class UIFonts;
class CanvasPainter;

struct UISettings {
    /// DejaVu Sans files; empty: found in the system font folders.
    std::string fontPath;
    std::string boldFontPath;
    /// Pixel size the glyphs are rasterised at (texts of other sizes are scaled).
    float fontPixels = 40;
};

/// Hooks pointer input into the loop's input phase (after Engine::Input's, so install that first);
/// windowed, also the ImGui backends and the drawing overlay of the renderer. Returns false when the
/// drawing could not be set up (the UI still works, undrawn).
bool Install(bool headless, const UISettings& settings = {});
void Shutdown();

/// The game's localization sets this; LocalizedText asks it for every term.
void SetTranslator(std::function<std::string(const std::string&)> translator);
/// The translation of `term` (the term itself without a translator).
std::string Translate(const std::string& term);
/// Every enabled LocalizedText shows its term again (call after the language or the tables changed).
void NotifyTranslationsChanged();

/// Screen size in pixels: set here (tests, tools), else the renderer's window or headless size.
void SetScreenSize(std::optional<glm::vec2> size);
glm::vec2 ScreenSize();
/// The part of the screen free of notches and rounded corners (screen pixels, top-left origin);
/// the whole screen unless set.
void SetScreenSafeArea(std::optional<Rect> area);
Rect ScreenSafeArea();

/// Lays out every canvas now (pointer events and drawing do it themselves).
void UpdateLayout();
/// The loaded fonts, or null headless.
const UIFonts* Fonts();
/// The painter drawing the canvases, or null headless.
CanvasPainter* Painter();

}  // namespace Engine::UI
