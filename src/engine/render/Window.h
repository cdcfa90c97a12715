#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context. Resizable; F11 toggles fullscreen.
// The input module owns SDL's event pump; the render module hands the window every event it takes.
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace Engine {

struct WindowSettings {
    std::string title = "Kerfuzz";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    int msaaSamples = 4;  ///< asked for; software rasterizers draw single-sampled
};

class Window {
public:
    /// Null, with an error logged, when SDL video or the GL context can't be had.
    static std::unique_ptr<Window> Create(const WindowSettings& settings = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdlWindow() const { return window_; }
    void* glContext() const { return context_; }

    /// Size in screen coordinates and in pixels (these differ on high-density displays).
    int width() const;
    int height() const;
    int drawableWidth() const;
    int drawableHeight() const;

    /// Reacts to close requests and F11.
    void HandleEvent(const SDL_Event& e);
    /// The player closed the window (or the system asked the program to quit).
    bool closeRequested() const { return closeRequested_; }
    void RequestClose() { closeRequested_ = true; }

    bool fullscreen() const { return fullscreen_; }
    void SetFullscreen(bool on);
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
    bool vsync() const { return vsync_; }
    /// Samples per pixel of the window's framebuffer (0: not multisampled).
    int msaaSamples() const { return samples_; }
    void SetVSync(bool on);
    void SetTitle(const std::string& title);
    /// Resizes the window (screen coordinates).
    void SetSize(int width, int height);

    /// Shows the drawn frame.
    void Swap();
    /// Sleeps so frames come no faster than `fps` (when vsync doesn't already hold them back).
    void PaceFrame(int fps);

private:
    Window() = default;
    bool Open(const WindowSettings& settings, int samples);
    void Close();
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool closeRequested_ = false;
    bool fullscreen_ = false;
    bool vsync_ = false;
    int samples_ = 0;
    uint64_t lastFrameCounter_ = 0;
};

}  // namespace Engine
