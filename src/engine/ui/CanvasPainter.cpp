/*
 * Runs a private ImGui context through one frame at a time: BuildFrame lays out the canvases,
 * Paint walks the resulting drawables in order, and ImGui turns the list into draw data. Layout
 * must come before painting, which reads the rectangles, clips and alphas it produced.
 */
#include "engine/ui/CanvasPainter.h"

#include <imgui.h>

#include "engine/core/World.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutPass.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

CanvasPainter::CanvasPainter(const UISettings& settings, bool platformBackend) : platformBackend_(platformBackend) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    fontsFound_ = fonts_.Load(*io.Fonts, settings.fontPath, settings.boldFontPath, settings.fontPixels);
    // Building the atlas now makes frames possible without a renderer backend.
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    // Leaves a context that was already current in place; BuildFrame selects its own.
    if (previous) ImGui::SetCurrentContext(previous);
}

CanvasPainter::~CanvasPainter() {
    if (context_) ImGui::DestroyContext(context_);
}

ImDrawData* CanvasPainter::BuildFrame(glm::vec2 screen, float deltaTime) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    if (!platformBackend_) io.DisplaySize = ImVec2(screen.x, screen.y);
    // ImGui needs a positive time step, so a zero or negative one becomes a sixtieth of a second.
    io.DeltaTime = deltaTime > 0 ? deltaTime : 1.0f / 60.0f;
    ImGui::NewFrame();
    LayoutPass::Run(screen, ScreenSafeArea(), &fonts_);
    Paint(*ImGui::GetBackgroundDrawList(), screen);
    ImGui::Render();
    return ImGui::GetDrawData();
}

void CanvasPainter::Paint(ImDrawList& list, glm::vec2 screen) const {
    const Rect whole{0, 0, screen.x, screen.y};
    Rect clip = whole;
    bool clipped = false;
    // At most one clip rectangle is pushed at a time: a change pops the old one first, and the
    // whole screen needs none. Neighbouring graphics with equal clips share a single push.
    auto setClip = [&](const Rect& c) {
        if (c == clip) return;
        if (clipped) list.PopClipRect();
        clipped = !(c == whole);
        if (clipped) list.PushClipRect({c.x, c.y}, {c.x + c.width, c.y + c.height}, true);
        clip = c;
    };
    PaintContext ctx;
    ctx.list = &list;
    ctx.fonts = &fonts_;
    for (const auto& d : LayoutPass::Drawables()) {
        const Graphic* g = d.graphic;
        // Paint can run some time after the layout, so a graphic disabled since then is skipped.
        if (!World::Get().IsAlive(g->id()) || !g->isActiveAndEnabled()) continue;
        glm::vec4 color = g->color * g->stateTint;
        color.a *= d.alpha;
        if (color.a <= 0.001f) continue;
        ctx.rect = g->rectTransform().screenRect();
        if (ctx.rect.width <= 0 || ctx.rect.height <= 0) continue;
        ctx.color = color;
        ctx.pixelsPerUnit = d.pixelsPerUnit;
        setClip(d.clip);
        g->Paint(ctx);
    }
    // Pops the last clip, which balances the pushes and lets the open list extend beyond any mask.
    setClip(whole);
    if (const Dropdown* open = Dropdown::Expanded()) {
        // ctx still holds the last graphic's rectangle and colour; PaintList uses neither, only
        // the list, fonts and scale.
        ctx.pixelsPerUnit = RectTransform::Of(open->gameObject()).unitScale().y;
        open->PaintList(ctx);
    }
}

}  // namespace Engine::UI
