/*
 * Loads the regular and bold faces into an ImGui atlas and breaks text into measured lines. Load
 * must run before Layout, which returns no lines while there is no font. Measure sums up what
 * Layout returns, so both break a text alike. The lines hold pointers into the given text, so that
 * text must outlive them.
 */
#include "engine/ui/UIFonts.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"

namespace Engine::UI {

namespace {

// Latin with its supplements and extensions, punctuation and currency signs, Greek, Cyrillic.
const ImWchar kRanges[] = {
    0x0020, 0x024F,  // Basic Latin, Latin-1, Latin Extended-A and -B
    0x0370, 0x03FF,  // Greek
    0x0400, 0x052F,  // Cyrillic and its supplement
    0x1E00, 0x1EFF,  // Latin Extended Additional
    0x2000, 0x206F,  // general punctuation
    0x20A0, 0x20CF,  // currency signs
    0x2190, 0x21FF,  // arrows
    0,
};

}  // namespace

std::string UIFonts::FindDejaVu(bool bold) {
    const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
                            "/usr/local/share/fonts", "/usr/share/fonts/truetype"}) {
        const auto path = std::filesystem::path(dir) / file;
        std::error_code ec;
        // The error_code overload reports a failed lookup as not found instead of throwing.
        if (std::filesystem::is_regular_file(path, ec)) return path.string();
    }
    return {};
}

bool UIFonts::Load(ImFontAtlas& atlas, const std::string& regularPath, const std::string& boldPath, float pixels) {
    atlas_ = &atlas;
    ImFontConfig config;
    config.OversampleH = 1;
    config.OversampleV = 1;
    auto add = [&](std::string path, bool bold) -> ImFont* {
        if (path.empty()) path = FindDejaVu(bold);
        std::error_code ec;
        if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
            Log::Error("UI font {0} not found{1}", bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf",
                       path.empty() ? std::string() : " at " + path);
            return nullptr;
        }
        return atlas.AddFontFromFileTTF(path.c_str(), pixels, &config, kRanges);
    };
    regular_ = add(regularPath, false);
    bold_ = add(boldPath, true);
    const bool found = regular_ != nullptr;
    // With the regular face missing, bold stands in, then ImGui's built-in font. The result tells
    // of the regular face alone: a missing bold is logged but still returns true.
    if (!regular_) regular_ = bold_ ? bold_ : atlas.AddFontDefault();
    return found;
}

std::vector<UIFonts::Line> UIFonts::Layout(bool bold, float size, std::string_view text, float wrapWidth) const {
    std::vector<Line> lines;
    ImFont* f = font(bold);
    if (!f) return lines;
    // Glyphs rasterised at 40 and asked for at 20 give a scale of 0.5.
    const float scale = size / f->FontSize;
    const char* s = text.data();
    const char* end = s + text.size();
    // The <= gives an empty text one empty line, and an "a" followed by a newline two lines, the
    // second empty, since s then equals end.
    while (s <= end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(s, '\n', static_cast<size_t>(end - s)));
        if (!lineEnd) lineEnd = end;
        const char* at = s;
        do {
            const char* cut = wrapWidth > 0 ? f->CalcWordWrapPositionA(scale, at, lineEnd, wrapWidth) : lineEnd;
            if (cut == at && at < lineEnd) cut = at + 1;  // a glyph wider than the box still has to go somewhere
            const char* trimmed = cut;
            while (trimmed > at && trimmed[-1] == ' ') --trimmed;
            // The spaces at a break count neither in this width nor at the start of the next line.
            lines.push_back({at, trimmed, f->CalcTextSizeA(size, 1e30f, 0, at, trimmed).x});
            at = cut;
            while (at < lineEnd && *at == ' ') ++at;
        } while (at < lineEnd);
        s = lineEnd + 1;
    }
    return lines;
}

glm::vec2 UIFonts::Measure(bool bold, float size, std::string_view text, float wrapWidth, float lineSpacing) const {
    const auto lines = Layout(bold, size, text, wrapWidth);
    float width = 0;
    for (const Line& l : lines) width = std::max(width, l.width);
    // Two lines at size 20 with spacing 1.5 give a height of 60.
    return {width, static_cast<float>(lines.size()) * size * lineSpacing};
}

}  // namespace Engine::UI
