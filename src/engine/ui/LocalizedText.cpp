/*
 * Writes translated terms into the neighbouring Text, and keeps a static list of enabled instances
 * so that a language change can refresh them together.
 */
#include "engine/ui/LocalizedText.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"

namespace Engine::UI {

KERFUZZ_COMPONENT(LocalizedText);

namespace {
std::vector<LocalizedText*>& Enabled() {
    static std::vector<LocalizedText*> list;
    return list;
}
}  // namespace

void LocalizedText::SetTerm(std::string term) {
    term_ = std::move(term);
    // While disabled, the term is just stored; OnEnable applies it later.
    if (isActiveAndEnabled()) Refresh();
}

void LocalizedText::Refresh() {
    if (auto* text = GetComponent<Text>()) text->text = Translate(term_);
}

void LocalizedText::RefreshAll() {
    // Looping over a copy keeps the iteration valid if a refresh enables or disables instances.
    const auto snapshot = Enabled();
    for (LocalizedText* t : snapshot) t->Refresh();
}

void LocalizedText::OnEnable() {
    Enabled().push_back(this);
    Refresh();
}

void LocalizedText::OnDisable() { std::erase(Enabled(), this); }
// Erasing a pointer that OnDisable already removed does nothing.
LocalizedText::~LocalizedText() { std::erase(Enabled(), this); }

void LocalizedText::Read(ComponentReader& r) { r.Field("term", term_); }

}  // namespace Engine::UI
