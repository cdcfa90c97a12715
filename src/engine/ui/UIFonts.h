#pragma once
// The UI's fonts: DejaVu Sans regular and bold with Latin (with its extensions), Greek and Cyrillic
// glyphs, rasterised once into the draw lists' font atlas. The files are found at run time in the
// usual font folders unless a path is given. Also breaks text into lines for wrapping and alignment.
#include <glm/vec2.hpp>

#include <string>
#include <string_view>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace Engine::UI {

class UIFonts {
public:
    struct Line {
        const char* begin;
        const char* end;
        float width;  ///< pixels at the size asked for
    };

    /// The first DejaVu Sans file (bold or not) found in the system font folders, or "".
    static std::string FindDejaVu(bool bold);

    /// Adds both faces to `atlas` at `pixels` (empty paths: found with FindDejaVu). A missing file logs
    /// an error and falls back to the atlas's built-in font (Latin only).
    bool Load(ImFontAtlas& atlas, const std::string& regularPath = {}, const std::string& boldPath = {},
              float pixels = 40);

    ImFont* font(bool bold) const { return bold && bold_ ? bold_ : regular_; }
    ImFontAtlas* atlas() const { return atlas_; }

    /// `text` broken into lines at `size` pixels: at newlines, and at word boundaries to fit `wrapWidth`
    /// (0: no wrapping).
    std::vector<Line> Layout(bool bold, float size, std::string_view text, float wrapWidth) const;
    /// Width of the widest line and height of all lines.
    glm::vec2 Measure(bool bold, float size, std::string_view text, float wrapWidth, float lineSpacing = 1) const;

private:
    ImFontAtlas* atlas_ = nullptr;
    ImFont* regular_ = nullptr;
    ImFont* bold_ = nullptr;
};

}  // namespace Engine::UI
