#pragma once
// A drop-down list: a click opens the list of options under it (above it when there is no room
// below); clicking an option selects it, shows it in the caption and calls onValueChanged with its
// index; clicking anywhere else closes the list and does nothing more. One list is open at a time.
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Rect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIEvent.h"

namespace Engine::UI {

class Text;
struct PaintContext;

class Dropdown final : public Selectable, public IPointerClickHandler {
public:
    KERFUZZ_COMPONENT_TYPE(Dropdown)

    struct OptionData {
        std::string text;
        Sprite image;
    };

    std::vector<OptionData> options;
    UIEvent<int> onValueChanged;
    /// Shows the chosen option's text.
    Text* captionText = nullptr;
    /// List look: canvas units for the text, colours.
    float itemFontSize = 28;
    glm::vec4 listColor{0.12f, 0.12f, 0.16f, 0.96f};
    glm::vec4 highlightColor{0.3f, 0.5f, 0.9f, 1.0f};
    glm::vec4 itemTextColor{1.0f, 1.0f, 1.0f, 1.0f};

    int value() const { return value_; }
    /// Selects option `index` (clamped to the options); listeners hear of a change only.
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    void ClearOptions();
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& more);
    /// Writes the chosen option's text into the caption.
    void RefreshShownValue();

    void Show();
    void Hide();
    bool IsExpanded() const;
    /// The open list, or null.
    static Dropdown* Expanded();
    /// Where the list is drawn (screen pixels) and which option lies under `position` (-1: none).
    Rect ListRect() const;
    int OptionAt(glm::vec2 position) const;
    /// Chooses option `index` from the open list and closes it.
    void Choose(int index);
    /// Draws the open list (the painter calls it after every canvas).
    void PaintList(const PaintContext& context) const;

    void OnPointerClick(const PointerEventData& e) override;
    void Start() override { RefreshShownValue(); }
    void OnDisable() override;
    ~Dropdown() override;
    void Read(ComponentReader& r) override;

private:
    void Set(int index, bool notify);
    float ItemHeight() const;
    int value_ = 0;
};

}  // namespace Engine::UI
