/*
 * Sets the UI up and takes it down, and holds its shared state in one State object reached through
 * S(). Install hooks pointer input into the loop and, when windowed, creates the painter, starts
 * the ImGui backends, uploads the font atlas and adds the overlay that calls Draw. Shutdown takes
 * these down again, the backends before the painter. The translator and the screen overrides are
 * kept across both. While the painter is null nothing is drawn, and Fonts and Painter return null.
 */
#include "engine/ui/UI.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <cstdint>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/CanvasPainter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutPass.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/UITextures.h"

namespace Engine::UI {

namespace {

struct State {
    std::function<std::string(const std::string&)> translator;
    std::optional<glm::vec2> screen;
    std::optional<Rect> safeArea;
    std::unique_ptr<CanvasPainter> painter;
    bool backends = false;
    // Ids from AddOverlay and AddEventListener; 0 means none is registered.
    int overlay = 0;
    int eventListener = 0;
    unsigned hookGeneration = 0;  // Loop::Reset drops hooks behind our back; stale ones do nothing
};

State& S() {
    static State s;
    return s;
}

void Draw() {
    auto& s = S();
    if (!s.painter) return;
    // The backend calls work on ImGui's current context, so the painter's own is selected first.
    ImGui::SetCurrentContext(s.painter->context());
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImDrawData* data = s.painter->BuildFrame(ScreenSize(), Time::unscaledDeltaTime());
    ImGui_ImplOpenGL3_RenderDrawData(data);
}

}  // namespace

namespace {
// The backend uploads the atlas as white RGBA with the glyph coverage in alpha; one 8-bit channel
// read as (1, 1, 1, coverage) draws the same at a quarter of the memory.
void StoreFontAtlasAsCoverage() {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
    const auto texture = static_cast<GLuint>(reinterpret_cast<uintptr_t>(atlas.TexID));
    if (!pixels || !texture) return;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are width bytes long with no padding; the default alignment of 4 would misread a width
    // that is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}
}  // namespace

bool Install(bool headless, const UISettings& settings) {
    // A repeated Install first drops the earlier painter, overlay and listener.
    Shutdown();
    auto& s = S();
    // Shutdown leaves the hook in the loop's list and switches it off by number: the first Install
    // raises the counter to 1 in Shutdown and to 2 here, the hook keeps 2, and the next Shutdown
    // makes the counter 3, so the hook does nothing.
    const unsigned generation = ++s.hookGeneration;
    Loop::hooks().input.push_back([generation] {
        if (generation == S().hookGeneration) EventSystem::ProcessInput();
    });
    // Input is already hooked here, so pointer handling works without the drawing part below.
    if (headless) return true;

    Window* window = Render::MainWindow();
    if (!window) {
        Log::Error("UI: no window to draw in; the UI runs undrawn");
        return false;
    }
    s.painter = std::make_unique<CanvasPainter>(settings, true);
    ImGui::SetCurrentContext(s.painter->context());
    if (!ImGui_ImplSDL2_InitForOpenGL(window->sdlWindow(), window->glContext()) || !ImGui_ImplOpenGL3_Init("#version 330 core")) {
        Log::Error("UI: cannot start the ImGui backends; the UI runs undrawn");
        s.painter.reset();
        return false;
    }
    s.backends = true;
    // Upload the font atlas now and let go of its pixels (about 20 MB), before the scenes load theirs.
    ImGui_ImplOpenGL3_CreateDeviceObjects();
    // Needs the texture the line above created and reads the atlas pixels, so it comes after that
    // upload and before ClearTexData.
    StoreFontAtlasAsCoverage();
    ImGui::GetIO().Fonts->ClearTexData();
    UITextures::EnableUploads(true);
    s.overlay = Renderer::Get().AddOverlay(Draw);
    s.eventListener = Input::AddEventListener([](const SDL_Event& e) {
        if (S().painter) {
            ImGui::SetCurrentContext(S().painter->context());
            ImGui_ImplSDL2_ProcessEvent(&e);
        }
    });
    return true;
}

void Shutdown() {
    auto& s = S();
    ++s.hookGeneration;
    if (s.overlay) Renderer::Get().RemoveOverlay(s.overlay);
    if (s.eventListener) Input::RemoveEventListener(s.eventListener);
    s.overlay = s.eventListener = 0;
    // The backends shut down while the painter still exists, because their context is reached
    // through it. Freeing the uploaded textures needs the GL context as well.
    if (s.backends && s.painter) {
        ImGui::SetCurrentContext(s.painter->context());
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        UITextures::EnableUploads(false);
    }
    s.backends = false;
    s.painter.reset();
    EventSystem::Reset();
}

void SetTranslator(std::function<std::string(const std::string&)> translator) {
    S().translator = std::move(translator);
    LocalizedText::RefreshAll();
}

std::string Translate(const std::string& term) { return S().translator ? S().translator(term) : term; }

void NotifyTranslationsChanged() { LocalizedText::RefreshAll(); }

void SetScreenSize(std::optional<glm::vec2> size) { S().screen = size; }

glm::vec2 ScreenSize() {
    // An explicit size wins, then the main window's size, then the renderer's own.
    if (S().screen) return *S().screen;
    if (Window* w = Render::MainWindow()) return {static_cast<float>(w->width()), static_cast<float>(w->height())};
    return {static_cast<float>(Renderer::Get().screenWidth()), static_cast<float>(Renderer::Get().screenHeight())};
}

void SetScreenSafeArea(std::optional<Rect> area) { S().safeArea = area; }

Rect ScreenSafeArea() {
    if (S().safeArea) return *S().safeArea;
    const glm::vec2 screen = ScreenSize();
    return {0, 0, screen.x, screen.y};
}

void UpdateLayout() { LayoutPass::Run(ScreenSize(), ScreenSafeArea(), Fonts()); }

const UIFonts* Fonts() { return S().painter ? &S().painter->fonts() : nullptr; }
CanvasPainter* Painter() { return S().painter.get(); }

}  // namespace Engine::UI
