#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context. Resizable; F11 toggles fullscreen.
// It owns the SDL event pump: every event goes to the listeners (input, UI) after the window has
// handled its own (close, resize, F11).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace Engine {

struct WindowSettings {
    std::string title = "Kerfuzz";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    int msaaSamples = 4;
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

    /// Reads all pending events. Call once per frame (the render module's input hook does).
    void PollEvents();
    /// The player closed the window (or the system asked the program to quit).
    bool closeRequested() const { return closeRequested_; }
    void RequestClose() { closeRequested_ = true; }

    bool fullscreen() const { return fullscreen_; }
    void SetFullscreen(bool on);
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
    bool vsync() const { return vsync_; }
    void SetVSync(bool on);
    void SetTitle(const std::string& title);

    /// Shows the drawn frame.
    void Swap();
    /// Sleeps so frames come no faster than `fps` (when vsync doesn't already hold them back).
    void PaceFrame(int fps);

    using EventListener = std::function<void(const SDL_Event&)>;
    int AddEventListener(EventListener listener);
    void RemoveEventListener(int id);

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool closeRequested_ = false;
    bool fullscreen_ = false;
    bool vsync_ = false;
    uint64_t lastFrameCounter_ = 0;
    struct Listener {
        int id;
        EventListener fn;
    };
    std::vector<Listener> listeners_;
    int nextListener_ = 1;
};

}  // namespace Engine
