/*
 * Builds a modal purchase question in code, without a scene or prefab, and reports the answer
 * through a callback. InstallStoreConfirmDialog registers Ask with the store; each call then
 * creates its own canvas with a shade, a box, the product's name and price, and two buttons. Both
 * buttons end in the same finish step, which removes the dialog and passes on true for Buy or
 * false for Cancel.
 */
#include "ui/StoreConfirmDialog.h"

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "monetisation/InAppManager.h"

namespace Kerfuzz::UI {
namespace {

Engine::GameObject& Child(Engine::GameObject& parent, const char* name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
    Engine::GameObject& go = Engine::GameObject::Create(name);
    go.transform().SetParent(&parent.transform(), false);
    auto& rt = Engine::UI::RectTransform::Of(go);
    // With both anchors on one point, sizeDelta is the full size and the position is an offset
    // from that point of the parent.
    rt.anchorMin = rt.anchorMax = anchor;
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return go;
}

Engine::UI::Text& Label(Engine::GameObject& parent, const std::string& text, float size, glm::vec4 color) {
    Engine::GameObject& go = Child(parent, "Label", {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& rt = Engine::UI::RectTransform::Of(go);
    // Stretching the anchors over the parent while the size stays zero makes the label fill it, so
    // the text is centred in the whole parent.
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    auto& t = go.AddComponent<Engine::UI::Text>();
    t.text = text;
    t.fontSize = size;
    t.alignment = Engine::UI::TextAnchor::MiddleCenter;
    t.color = color;
    return t;
}

// Built when a purchase asks and destroyed when it is answered, so no scene change can leave it behind.
void Ask(const IAP::StoreProduct& product, std::function<void(bool)> answer) {
    Engine::GameObject& root = Engine::GameObject::Create("SandboxStoreDialog");
    // Keeps the question on screen through a scene load, so the purchase can still be answered.
    Engine::DontDestroyOnLoad(root);
    Engine::UI::RectTransform::Of(root);
    auto& canvas = root.AddComponent<Engine::UI::Canvas>();
    canvas.referenceResolution = {1280.0f, 720.0f};
    canvas.sortingOrder = 100;
    // Far larger than the 1280 by 720 reference, so the shade also covers screens of other
    // proportions.
    Engine::GameObject& shade = Child(root, "Shade", {0.5f, 0.5f}, {0, 0}, {4000, 4000});
    shade.AddComponent<Engine::UI::Image>().color = {0, 0, 0, 0.6f};
    Engine::GameObject& box = Child(root, "Box", {0.5f, 0.5f}, {0, 0}, {520, 300});
    auto& boxImage = box.AddComponent<Engine::UI::Image>();
    boxImage.color = {0.95f, 0.95f, 0.97f, 1};
    boxImage.cornerRadius = 18;
    Engine::GameObject& title = Child(box, "Title", {0.5f, 1.0f}, {0, -50}, {480, 50});
    Label(title, "Sandbox store", 22, {0.4f, 0.4f, 0.45f, 1});
    Engine::GameObject& name = Child(box, "Product", {0.5f, 1.0f}, {0, -105}, {480, 50});
    // A product without a localized title is shown by its id, so the line is not blank.
    Label(name, product.metadata.localizedTitle.empty() ? product.definition.id : product.metadata.localizedTitle, 30,
          {0.1f, 0.1f, 0.15f, 1});
    Engine::GameObject& price = Child(box, "Price", {0.5f, 1.0f}, {0, -155}, {480, 40});
    Label(price, product.metadata.localizedPriceString, 28, {0.1f, 0.45f, 0.2f, 1});

    // Shared because each button holds its own copy of finish; a plain bool would be copied with
    // it, and both buttons could then answer.
    auto done = std::make_shared<bool>(false);
    const uint64_t rootId = root.id();
    auto finish = [done, rootId, &root, answer](bool pay) {
        if (*done) return;
        *done = true;
        // The id is checked before the captured reference is used, as the dialog may have been
        // destroyed by other means; the answer is still given then.
        if (Engine::World::Get().IsAlive(rootId)) Engine::Destroy(root);
        answer(pay);
    };
    auto makeButton = [&](const char* label, float x, glm::vec4 color, bool pay) {
        // The centres at -115 and 115 are 230 apart, so two buttons 200 wide leave a gap of 30.
        Engine::GameObject& b = Child(box, label, {0.5f, 0.0f}, {x, 55}, {200, 64});
        auto& image = b.AddComponent<Engine::UI::Image>();
        image.color = color;
        image.cornerRadius = 14;
        // The listener copies finish and pay, since it runs after Ask has returned and its locals
        // are gone.
        b.AddComponent<Engine::UI::Button>().onClick.AddListener([finish, pay] { finish(pay); });
        Label(b, label, 26, {1, 1, 1, 1});
    };
    makeButton("Cancel", -115, {0.55f, 0.55f, 0.6f, 1}, false);
    makeButton("Buy", 115, {0.2f, 0.6f, 0.3f, 1}, true);
}

}  // namespace

void InstallStoreConfirmDialog(IAP::InAppManager& inApp) { inApp.Store().SetConfirmDialog(Ask); }

}  // namespace Kerfuzz::UI
