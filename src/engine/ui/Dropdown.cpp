/*
 * Keeps a chosen index into the options and a pop-up list that only one drop-down can have open at
 * a time, tracked by g_expanded. A click toggles the list, OptionAt maps a point to a row, and
 * Choose closes the list and sets the value. The list is no object of its own: its rectangle is
 * computed from the drop-down's own whenever it is needed, so hit testing and painting agree.
 */
#include "engine/ui/Dropdown.h"

#include <imgui.h>

#include <algorithm>

#include "engine/core/SceneLoader.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIFonts.h"

namespace Engine::UI {

KERFUZZ_COMPONENT(Dropdown);

namespace {
Dropdown* g_expanded = nullptr;
}

void Dropdown::SetValue(int index) { Set(index, true); }
void Dropdown::SetValueWithoutNotify(int index) { Set(index, false); }

void Dropdown::Set(int index, bool notify) {
    const int clamped = options.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options.size()) - 1);
    // The same index still refreshes the caption, since the option's text may have changed, but
    // listeners are not called.
    if (clamped == value_) {
        RefreshShownValue();
        return;
    }
    value_ = clamped;
    RefreshShownValue();
    if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::ClearOptions() {
    options.clear();
    // The selection returns to 0 without notifying, so the first option added afterwards becomes
    // the shown one.
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts) options.push_back({t, {}});
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& more) {
    options.insert(options.end(), more.begin(), more.end());
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    if (!captionText) return;
    // Read stores the value unclamped, so an index outside the options shows an empty caption.
    captionText->text = value_ >= 0 && value_ < static_cast<int>(options.size()) ? options[static_cast<size_t>(value_)].text : "";
}

void Dropdown::Show() {
    if (!IsInteractable() || options.empty()) return;
    if (g_expanded && g_expanded != this) g_expanded->Hide();
    g_expanded = this;
}

void Dropdown::Hide() {
    // Only the owner clears the pointer; hiding a closed drop-down leaves another one's list open.
    if (g_expanded == this) g_expanded = nullptr;
}

bool Dropdown::IsExpanded() const { return g_expanded == this; }
Dropdown* Dropdown::Expanded() { return g_expanded; }

// The minimum of one pixel keeps the division in OptionAt away from zero.
float Dropdown::ItemHeight() const { return std::max(1.0f, RectTransform::Of(gameObject()).screenRect().height); }

Rect Dropdown::ListRect() const {
    const Rect own = RectTransform::Of(gameObject()).screenRect();
    const float h = ItemHeight() * static_cast<float>(options.size());
    const float below = own.y + own.height;
    // Opens upwards only when the list overflows below and fits above. On a 1080-high screen, a
    // 40-high control at y = 900 with 5 options needs 200: 940 + 200 is too far, so the list
    // starts at 700.
    const bool fitsBelow = below + h <= ScreenSize().y || own.y - h < 0;
    return {own.x, fitsBelow ? below : own.y - h, own.width, h};
}

int Dropdown::OptionAt(glm::vec2 p) const {
    const Rect list = ListRect();
    if (!list.Contains(p)) return -1;
    // A point on the bottom edge can divide out to options.size(), so the index is held to the
    // last row.
    return std::min(static_cast<int>((p.y - list.y) / ItemHeight()), static_cast<int>(options.size()) - 1);
}

void Dropdown::Choose(int index) {
    // Closing comes first, so listeners see the list closed and may open another. A negative index
    // just closes it.
    Hide();
    if (index >= 0) SetValue(index);
}

void Dropdown::PaintList(const PaintContext& ctx) const {
    const Rect list = ListRect();
    const float h = ItemHeight();
    ImDrawList& dl = *ctx.list;
    dl.AddRectFilled({list.x, list.y}, {list.x + list.width, list.y + list.height}, Graphic::Pack(listColor), 6);
    // Hover comes from the current ImGui context's mouse, so painting has to happen with that
    // context selected.
    const int hovered = OptionAt({ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y});
    const float size = itemFontSize * ctx.pixelsPerUnit;
    for (size_t i = 0; i < options.size(); ++i) {
        const float y = list.y + h * static_cast<float>(i);
        if (static_cast<int>(i) == value_ || static_cast<int>(i) == hovered) {
            glm::vec4 c = highlightColor;
            if (static_cast<int>(i) != value_) c.a *= 0.5f;
            dl.AddRectFilled({list.x, y}, {list.x + list.width, y + h}, Graphic::Pack(c), 6);
        }
        if (!ctx.fonts) continue;
        // Text is indented by half its size and centred in the row: size 20 in a 40-high row
        // starts 10 down.
        dl.AddText(ctx.fonts->font(false), size, {list.x + size * 0.5f, y + (h - size) * 0.5f}, Graphic::Pack(itemTextColor),
                   options[i].text.c_str());
    }
}

void Dropdown::OnPointerClick(const PointerEventData&) {
    if (IsExpanded()) Hide();
    else Show();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    Hide();
}

// Clears g_expanded if it points here, so Expanded never returns a destroyed drop-down.
Dropdown::~Dropdown() { Hide(); }

void Dropdown::Read(ComponentReader& r) {
    Selectable::Read(r);
    std::vector<std::string> texts;
    // Options read here are appended to those already present.
    if (r.Field("options", texts)) AddOptions(texts);
    r.Field("value", value_);
    r.Ref("captionText", captionText);
    r.Field("itemFontSize", itemFontSize);
    Graphic::ReadColor(r, "listColor", listColor);
    Graphic::ReadColor(r, "highlightColor", highlightColor);
    Graphic::ReadColor(r, "itemTextColor", itemTextColor);
}

}  // namespace Engine::UI
