/*
 * Opens the game's SDL window with its OpenGL context and runs its closing, fullscreen, vsync and
 * frame pacing. Create takes a reference to SDL's video, calls Open, and may Close and Open again
 * without multisampling once the renderer's name can be read. The other methods then work on the
 * window and context kept in the members. The destructor frees those before giving the video
 * reference back.
 */
#include "engine/render/Window.h"

#include <SDL.h>
#include <algorithm>
#include <string>

#include "engine/core/Log.h"

namespace Engine {

namespace {
// Mesa's llvmpipe and softpipe, and the older swrast: every sample is shaded and stored on the CPU.
bool IsSoftwareRasterizer(const char* renderer) {
    // A renderer that can't be named counts as hardware, so multisampling stays on.
    if (!renderer) return false;
    const std::string r(renderer);
    return r.find("llvmpipe") != std::string::npos || r.find("softpipe") != std::string::npos ||
           r.find("Software Rasterizer") != std::string::npos || r.find("swrast") != std::string::npos;
}

const char* RendererName() {
    using GetString = const unsigned char* (*)(unsigned int);
    // Fetched through SDL at run time. It needs a current context, so it can only be asked after
    // Open has succeeded.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    return getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
}
}  // namespace

bool Window::Open(const WindowSettings& settings, int samples) {
    // SDL reads these attributes when it creates the window and context, so they must all be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // Written even when off, because SDL keeps attributes between windows: a second Open with 0
    // samples must clear the 4 asked for by the first.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
    // Hidden until the context is known to be the one kept, so no window flashes up and goes.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                               settings.height, flags);
    if (!window_ && samples > 1) {  // some drivers offer no multisampled visual
        samples = 0;
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                                   settings.height, flags);
    }
    if (!window_) {
        Log::Error("Can't open a window: {0}", SDL_GetError());
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        Log::Error("Can't create an OpenGL 3.3 core context: {0}", SDL_GetError());
        // The window stays in window_ here; the destructor frees it when Create drops the object.
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    samples_ = samples > 1 ? samples : 0;
    return true;
}

// The context goes before the window it was made for. Nulling both lets Open run again on the same
// object and makes a second Close do nothing.
void Window::Close() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
}

std::unique_ptr<Window> Window::Create(const WindowSettings& settings) {
    // Each window holds its own reference to SDL's video (counted), which its destructor gives back.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error("Can't open a window: {0}", SDL_GetError());
        // No Window exists yet, so no destructor gives back a reference that was never taken.
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    if (!w->Open(settings, settings.msaaSamples)) return nullptr;
    // A software rasterizer shades and stores every sample on the CPU: multisampling there doubles
    // the cost of a frame and holds four colour and depth buffers, so it draws single-sampled.
    if (w->samples_ > 1 && IsSoftwareRasterizer(RendererName())) {
        Log::Info("Software rasterizer ({0}): drawing without multisampling", RendererName());
        // The sample count is fixed when the window is created, so dropping it means making window
        // and context anew.
        w->Close();
        if (!w->Open(settings, 0)) return nullptr;
    }
    SDL_ShowWindow(w->window_);
    w->fullscreen_ = settings.fullscreen;
    w->SetVSync(settings.vsync);
    // Starts the clock here, so the first PaceFrame measures from the end of Create and not from
    // zero.
    w->lastFrameCounter_ = SDL_GetPerformanceCounter();
    return w;
}

Window::~Window() {
    Close();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h;
}

int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // Never below 1, so callers can divide by it, for instance for an aspect ratio.
    return std::max(w, 1);
}

int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return std::max(h, 1);
}

void Window::HandleEvent(const SDL_Event& e) {
    if (e.type == SDL_QUIT) closeRequested_ = true;
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE && e.window.windowID == SDL_GetWindowID(window_))
        closeRequested_ = true;
    // Key repeats are skipped, or holding F11 would keep flipping the mode.
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) ToggleFullscreen();
}

void Window::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning("Can't switch fullscreen: {0}", SDL_GetError());
        return;
    }
    // Changed only after SDL agrees, so ToggleFullscreen flips the mode really in force.
    fullscreen_ = on;
}

void Window::SetVSync(bool on) {
    // Adaptive vsync first, then plain; without either the frame pacer holds the rate.
    if (on) {
        // -1 asks for adaptive vsync and fails where the driver lacks it; only then is 1 tried.
        // vsync_ ends up false if both fail.
        vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    } else {
        SDL_GL_SetSwapInterval(0);
        vsync_ = false;
    }
}

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void Window::SetSize(int width, int height) { SDL_SetWindowSize(window_, width, height); }

void Window::Swap() { SDL_GL_SwapWindow(window_); }

// Waits out the rest of the frame, counted from the previous call's end. With 10,000,000 ticks a
// second and 60 fps a frame is 166,666 ticks; if 100,000 have passed, 6 ms remain, so it sleeps 5
// and spins through the rest. An fps of 0 or less skips the wait but still restarts the clock.
void Window::PaceFrame(int fps) {
    const uint64_t freq = SDL_GetPerformanceFrequency();
    if (fps > 0) {
        const uint64_t frame = freq / static_cast<uint64_t>(fps);
        const uint64_t now = SDL_GetPerformanceCounter();
        const uint64_t elapsed = now - lastFrameCounter_;
        if (elapsed < frame) {
            const uint64_t waitMs = (frame - elapsed) * 1000 / freq;
            // SDL_Delay can oversleep, so the last stretch is left to the loop below.
            if (waitMs > 1) SDL_Delay(static_cast<Uint32>(waitMs - 1));
            while (SDL_GetPerformanceCounter() - lastFrameCounter_ < frame) {
            }
        }
    }
    lastFrameCounter_ = SDL_GetPerformanceCounter();
}

}  // namespace Engine
