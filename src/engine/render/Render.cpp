#include "engine/render/Render.h"

#include <malloc.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/input/Input.h"
#include "engine/render/GLBackend.h"
#include "engine/render/Renderer.h"

namespace Engine::Render {

namespace {
std::unique_ptr<Window>& TheWindow() {
    static std::unique_ptr<Window> w;
    return w;
}
int& EventListener() {
    static int id = 0;
    return id;
}
}  // namespace

bool Install(bool headless, const WindowSettings& settings) {
    Shutdown();
    if (!headless) {
        // The GL driver (a software one above all) makes and drops blocks of megabytes: with glibc's
        // sliding threshold these end up inside the heap after the first is freed, and their pages
        // stay resident for good. A fixed threshold keeps them mapped on their own and given back.
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        // What a frame frees at the top of the heap it allocates again in the next: trimmed at once
        // (the fixed threshold above also fixes this one at 128 KB) it is unmapped and faulted back in
        // every frame, a tenth of the game thread's time. A few megabytes stay for the next frame.
        mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
        auto window = Window::Create(settings);
        if (!window) return false;
        auto backend = GLBackend::Create();
        if (!backend) return false;
        TheWindow() = std::move(window);
        Renderer::Get().Attach(std::move(backend), TheWindow().get());
        EventListener() = Input::AddEventListener([](const SDL_Event& e) {
            if (Window* w = MainWindow()) w->HandleEvent(e);
        });
    }
    Loop::hooks().render.push_back([] {
        Renderer& r = Renderer::Get();
        r.RenderFrame();
        if (Window* w = r.window()) w->PaceFrame(Loop::targetFrameRate());
    });
    return true;
}

void Shutdown() {
    if (EventListener()) Input::RemoveEventListener(EventListener());
    EventListener() = 0;
    Renderer::Get().Detach();  // GL objects go before their context
    TheWindow().reset();
}

Window* MainWindow() { return TheWindow().get(); }

}  // namespace Engine::Render
