/*
 * Hooks the Button on the same object in Awake, then instantiates the prefab on each click and
 * shows the running total.
 */
#include "core/SpawnBtn.h"

#include <fmt/format.h>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Kerfuzz::Level {

KERFUZZ_COMPONENT(SpawnBtn);

void SpawnBtn::Read(Engine::ComponentReader& r) {
    r.PrefabField("prefab", prefab);
    r.Ref("countText", countText);
}

void SpawnBtn::Awake() {
    if (auto* button = GetComponent<Engine::UI::Button>()) button->onClick.AddListener([this] { OnClick(); });
    else Engine::Log::Error("'{0}' needs a Button for SpawnBtn", gameObject().Path());
}

void SpawnBtn::OnClick() {
    Engine::GameObject* copy = Engine::Instantiate(prefab);
    // A failed instantiation leaves both the count and the text as they were.
    if (!copy) return;
    copy->SetActive(true);
    ++count;
    if (countText) countText->text = fmt::format("Spwaned {0}", count);
}

}  // namespace Kerfuzz::Level
