/*
 * Fills the wardrobe tabs and reacts to choices in them. Each tab button goes through OpenTab,
 * which sorts the tab's skins into three groups and hands the non-empty ones to FillGroup; that
 * reuses or copies panels and binds each one to ChoseSkin. ChoseSkin previews the skin by event,
 * wears it if owned, and otherwise may reveal the buy button, whose handler sends the chosen id to
 * the confirmation window. The worn panel and the chosen id are the state these steps share.
 */
#include "ui/SkinsWindow.h"

#include <algorithm>

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "progression/PlayerManager.h"
#include "progression/ShopManager.h"
#include "progression/SkinsConfig.h"
#include "progression/SkinsManager.h"
#include "ui/LocalizationWrapper.h"
#include "ui/UiShow.h"

namespace Kerfuzz::UI {

using Localization::LocalizationWrapper;

KERFUZZ_COMPONENT(SkinPanel);
KERFUZZ_COMPONENT(SkinsWindow);

// ---- SkinPanel ----

void SkinPanel::Read(Engine::ComponentReader& r) {
    r.Ref("SkinIcon", SkinIcon);
    r.Ref("UseIcon", UseIcon);
}

void SkinPanel::Awake() {
    _button = gameObject().GetComponent<Engine::UI::Button>();
    // Copies made for long groups find their own parts by name.
    if (auto* icon = transform().Find("Icon")) SkinIcon = icon->gameObject().GetComponent<Engine::UI::Image>();
    if (auto* use = transform().Find("Use")) UseIcon = &use->gameObject();
}

void SkinPanel::Setting(const std::string& icon, bool isUse, const std::string& skinId, OnButtonClick action) {
    _skinId = skinId;
    if (SkinIcon) SkinIcon->SetSprite(icon);
    ChangeUse(isUse);
    // Looks the button up again in case Setting runs before Awake has filled it.
    if (!_button) _button = gameObject().GetComponent<Engine::UI::Button>();
    if (!_button) return;
    // Panels are reused from tab to tab, so the old listener must go first; otherwise one press
    // would also choose the skin shown here before.
    _button->onClick.RemoveAllListeners();
    if (action) _button->onClick.AddListener([this, action] { action(this); });
}

void SkinPanel::ChangeUse(bool isUse) { SetShown(UseIcon, isUse); }

// ---- SkinsWindow ----

void SkinsWindow::Read(Engine::ComponentReader& r) {
    r.Ref("HeaderText", HeaderText);
    r.Ref("RarityBack", RarityBack);
    r.Ref("RarityText", RarityText);
    r.Ref("OpenHeader", OpenHeader);
    r.Ref("HeaderContent", HeaderContent);
    r.RefList("HeaderSkinPanels", HeaderSkinPanels);
    r.Ref("ShopHeader", ShopHeader);
    r.Ref("ShopContent", ShopContent);
    r.RefList("ShopSkinPanels", ShopSkinPanels);
    r.Ref("CloseHeader", CloseHeader);
    r.Ref("CloseContent", CloseContent);
    r.RefList("CloseSkinPanels", CloseSkinPanels);
    r.Ref("ContentSizeFitter", ContentSizeFitter);
    r.Ref("ColorBodyButton", ColorBodyButton);
    r.Ref("FaceButton", FaceButton);
    r.Ref("EmotionButton", EmotionButton);
    r.Field("ActiveButtonImage", ActiveButtonImage);
    r.Field("UnactiveButtonImage", UnactiveButtonImage);
    r.Ref("ShopOpenBtn", ShopOpenBtn);
}

void SkinsWindow::InjectWindow(Engine::Container& c) {
    _skinsConfig = &c.Resolve<Skins::SkinsConfig>();
    _skinsManager = &c.Resolve<Skins::SkinsManager>();
    _playerManager = &c.Resolve<Player::PlayerManager>();
    _shopManager = &c.Resolve<Shop::ShopManager>();
}

void SkinsWindow::Awake() {
    auto wire = [](Engine::UI::Button* b, std::function<void()> f) {
        if (!b) return;
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(std::move(f));
    };
    wire(ColorBodyButton, [this] { OpenColorBodySkin(); });
    wire(FaceButton, [this] { OpenFaceSkin(); });
    wire(EmotionButton, [this] { OpenEmotionSkin(); });
    wire(ShopOpenBtn, [this] { OnButtonBuy(); });
}

// Every opening starts on the body colours, and going through the tab method also regroups the
// skins by what is owned and offered at that moment.
void SkinsWindow::Open() {
    Window::Open();
    OpenColorBodySkin();
}

namespace {
template <class List>
std::vector<const Skins::BaseSkinData*> Pointers(const List& list) {
    std::vector<const Skins::BaseSkinData*> out;
    // The loop variable must stay a reference: the pointers kept here point into the config's own
    // list, and a copy would leave them dangling.
    for (const auto& skin : list) out.push_back(&skin);
    return out;
}
}  // namespace

void SkinsWindow::OpenColorBodySkin() { OpenTab(ColorBodyButton, Pointers(_skinsConfig->BodyColorSkins)); }
void SkinsWindow::OpenFaceSkin() { OpenTab(FaceButton, Pointers(_skinsConfig->FaceSkins)); }
void SkinsWindow::OpenEmotionSkin() { OpenTab(EmotionButton, Pointers(_skinsConfig->EmotionSkins)); }

void SkinsWindow::Tap() { _event_manager->Send(Game_PlaySound{.Name = std::string("tap")}); }

void SkinsWindow::OpenTab(Engine::UI::Button* tab, std::vector<const Skins::BaseSkinData*> skins) {
    Tap();
    for (auto* b : {ColorBodyButton, FaceButton, EmotionButton})
        if (b)
            if (auto* image = b->gameObject().GetComponent<Engine::UI::Image>()) image->SetSprite(UnactiveButtonImage);
    // The buy button belongs to a chosen skin, and a freshly opened tab has none chosen yet.
    SetShown(ShopOpenBtn, false);
    if (tab)
        if (auto* image = tab->gameObject().GetComponent<Engine::UI::Image>()) image->SetSprite(ActiveButtonImage);

    // The panels are about to be refilled, so the old worn panel may soon show another skin.
    // FillGroup sets this again if the worn skin is on the new tab; otherwise it stays null.
    _activeSkinPanel = nullptr;
    std::vector<const Skins::BaseSkinData*> owned, offered, closed;
    for (const auto* skin : skins) {
        // Ownership is tested first, so a skin that is both owned and on offer is listed once,
        // among the owned.
        if (_skinsManager->IsSkinOpen(skin->IdSkin)) owned.push_back(skin);
        else if (_shopManager->IsExistRegularSkin(skin->IdSkin)) offered.push_back(skin);
        else closed.push_back(skin);
    }
    auto group = [this](Engine::GameObject* header, Engine::GameObject* content, std::vector<SkinPanel*>& panels,
                        std::vector<const Skins::BaseSkinData*> list) {
        // An empty group loses its header and content together and is not filled, so its old
        // panels keep their settings while out of sight.
        SetShown(header, !list.empty());
        SetShown(content, !list.empty());
        if (!list.empty()) FillGroup(panels, std::move(list));
    };
    group(OpenHeader, HeaderContent, HeaderSkinPanels, std::move(owned));
    group(ShopHeader, ShopContent, ShopSkinPanels, std::move(offered));
    group(CloseHeader, CloseContent, CloseSkinPanels, std::move(closed));
    Engine::UI::UpdateLayout();
    if (ContentSizeFitter) {
        // Switching the fitter off and on makes it fit again after the groups have changed their
        // size.
        ContentSizeFitter->SetEnabled(false);
        ContentSizeFitter->SetEnabled(true);
    }
}

void SkinsWindow::FillGroup(std::vector<SkinPanel*>& panels, std::vector<const Skins::BaseSkinData*> skins) {
    // A stable sort keeps skins that compare equal in the order of the catalogue.
    std::stable_sort(skins.begin(), skins.end(),
                     [](const Skins::BaseSkinData* a, const Skins::BaseSkinData* b) { return a->CompareTo(b) < 0; });
    // References the scene left unset are dropped first, since the code below uses the front panel
    // as the template and calls into every panel.
    std::erase(panels, nullptr);
    if (panels.empty()) {
        Engine::Log::Error("SkinsWindow: a skins group has no panel to copy");
        return;
    }
    // The list only grows. With 3 panels and 5 skins two copies are added; a later tab with 2
    // skins keeps all 5 panels and shows the first two.
    while (panels.size() < skins.size()) {
        Engine::GameObject* copy = Engine::Instantiate(panels.front()->gameObject(), panels.front()->transform().parent());
        SkinPanel* panel = copy ? copy->GetComponent<SkinPanel>() : nullptr;
        if (!panel) break;
        panels.push_back(panel);
    }
    for (auto* panel : panels) panel->SetActive(false);
    // The second bound matters when copying stopped early: the skins beyond the last panel are
    // then not shown.
    for (size_t i = 0; i < skins.size() && i < panels.size(); ++i) {
        SkinPanel* panel = panels[i];
        panel->SetActive(true);
        const bool inUse = _playerManager->IsSkinActive(skins[i]->IdSkin);
        if (inUse) {
            _activeSkinPanel = panel;
            ShowHeader(skins[i]->IdSkin);
        }
        panel->Setting(skins[i]->PreviewImage, inUse, skins[i]->IdSkin, [this](SkinPanel* p) { ChoseSkin(p); });
    }
}

void SkinsWindow::ShowHeader(const std::string& id) {
    const Skins::BaseSkinData* skin = _skinsConfig->GetSkin(id);
    // An id without a catalogue entry gets the None rarity, while its name is still looked up from
    // the id.
    const auto info = _skinsConfig->GetTypeRaritySkinInfo(skin ? skin->RaritySkin : Skins::TypeRaritySkin::None);
    if (HeaderText) HeaderText->text = LocalizationWrapper::GetLoc(Skins::SkinNameKey(id));
    if (RarityBack) RarityBack->color = info.Color;
    if (RarityText) RarityText->text = LocalizationWrapper::GetLoc(info.Name);
}

void SkinsWindow::ChoseSkin(SkinPanel* skinPanel) {
    if (!skinPanel) return;
    const std::string id = skinPanel->SkinId();
    ShowHeader(id);
    // The preview is sent for skins that are not owned too; only the owned branch below changes
    // what the player wears.
    _event_manager->Send(Character::ChangePlayerSkin{id});
    Tap();
    const bool owned = _skinsManager->IsSkinOpen(id);
    SetShown(ShopOpenBtn, _shopManager->IsExistRegularSkin(id) && !owned);
    _curSkin = id;
    if (owned) {
        // Null when the worn skin is on another tab, in which case there is no mark to remove
        // here.
        if (_activeSkinPanel) _activeSkinPanel->ChangeUse(false);
        _activeSkinPanel = skinPanel;
        skinPanel->ChangeUse(true);
        _playerManager->SetSkin(id);
    }
}

void SkinsWindow::OnButtonBuy() {
    // Checked again at the press, because the skin may have been bought or have left the offer
    // since it was chosen.
    if (_curSkin.empty() || _skinsManager->IsSkinOpen(_curSkin) || !_shopManager->IsExistRegularSkin(_curSkin)) return;
    _event_manager->Send(ChangeWindow{MainSceneWindows::ConfirmationSkin, false, _curSkin});
    Tap();
}

}  // namespace Kerfuzz::UI
