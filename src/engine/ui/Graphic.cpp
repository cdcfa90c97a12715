/*
 * Looks up a graphic's rectangle once and converts colours from scene data to 0..1 floats and on
 * to packed 32-bit values.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

RectTransform& Graphic::rectTransform() const {
    // Looked up on first use, so it also works before Awake has run.
    if (!rect_) rect_ = &RectTransform::Of(gameObject());
    return *rect_;
}

void Graphic::Awake() { rectTransform(); }

void Graphic::Read(ComponentReader& r) {
    ReadColor(r, "color", color);
    r.Field("raycastTarget", raycastTarget);
}

bool Graphic::ReadColor(ComponentReader& r, const char* field, glm::vec4& out) {
    if (!r.Has(field)) return false;
    const auto& value = r.fields()[field];
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        // Checked in full first, because std::stoul throws on text without digits and stops
        // quietly at the first bad character.
        const bool shaped = (text.size() == 7 || text.size() == 9) && text[0] == '#' &&
                            text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!shaped) {
            r.FieldError(field, "expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]");
            return false;
        }
        const unsigned long v = std::stoul(text.substr(1), nullptr, 16);
        const bool alpha = text.size() == 9;
        // Six digits get an opaque alpha: "#FF8000" becomes 0xFF8000FF, which gives about (1, 0.5,
        // 0, 1).
        const unsigned long rgba = alpha ? v : (v << 8) | 0xff;
        out = {static_cast<float>((rgba >> 24) & 0xff) / 255.0f, static_cast<float>((rgba >> 16) & 0xff) / 255.0f,
               static_cast<float>((rgba >> 8) & 0xff) / 255.0f, static_cast<float>(rgba & 0xff) / 255.0f};
        return true;
    }
    return r.Field(field, out);
}

uint32_t Graphic::Pack(const glm::vec4& c) {
    // Clamping keeps each channel within its 8 bits, and rounding turns 0.5 into 128.
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    // The draw list's byte order: red in the lowest byte.
    return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16) | (byte(c.a) << 24);
}

}  // namespace Engine::UI
