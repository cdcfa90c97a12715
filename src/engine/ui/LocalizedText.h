#pragma once
// Shows the translation of a term in the Text on the same object. The translation comes from the
// function the game's localization sets (UI::SetTranslator); every enabled localized text is redrawn
// when the game calls UI::NotifyTranslationsChanged (a new language, new tables).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine::UI {

class LocalizedText final : public Component {
public:
    KERFUZZ_COMPONENT_TYPE(LocalizedText)

    const std::string& term() const { return term_; }
    void SetTerm(std::string term);
    /// Writes the current translation into the Text.
    void Refresh();
    /// Every enabled localized text refreshes.
    static void RefreshAll();

    void OnEnable() override;
    void OnDisable() override;
    ~LocalizedText() override;
    void Read(ComponentReader& r) override;

private:
    std::string term_;
};

}  // namespace Engine::UI
