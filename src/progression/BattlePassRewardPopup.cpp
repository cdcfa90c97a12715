/*
 * Shows one battle-pass prize in a pooled popup and lets the player take it or, for a skin, equip
 * it at once. Spawning runs OnGetReward, which resets the parts a previous prize may have left,
 * wires the buttons and picks the picture. Both ways out end in Close, which hands the popup back
 * to its pool. The _open flag, set on opening and cleared in Close, makes sure that each opening
 * is ended once.
 */
#include "progression/BattlePassRewardPopup.h"

#include <string>

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progression/BattlePassManager.h"
#include "progression/PlayerManager.h"
#include "progression/SkinsConfig.h"
#include "progression/SkinsManager.h"
#include "progression/SpriteSetting.h"
#include "ui/LocalizationWrapper.h"

using Kerfuzz::BattlePass::BattlePassElement;
using Kerfuzz::Economy::TypePrizeButtlePass;
using Kerfuzz::Localization::LocalizationWrapper;

KERFUZZ_COMPONENT(BattlePassRewardPopup);

void BattlePassRewardPopup::Pool::OnCreated(BattlePassRewardPopup& popup) {
    // Close needs this link to return the popup to the pool it came from.
    popup._pool = this;
    popup.gameObject().SetActive(false);
}

void BattlePassRewardPopup::Pool::OnSpawned(BattlePassRewardPopup& popup, const BattlePassElement& reward) {
    popup.OnGetReward(reward);
}

void BattlePassRewardPopup::Pool::OnDespawned(BattlePassRewardPopup& popup) { popup.gameObject().SetActive(false); }

void BattlePassRewardPopup::Read(Engine::ComponentReader& r) {
    r.Ref("headerLable", headerLable);
    r.Ref("rarityText", rarityText);
    r.Ref("rarityBack", rarityBack);
    r.Ref("rewardIcon", rewardIcon);
    r.Ref("countLable", countLable);
    r.Ref("equipBtn", equipBtn);
    r.Ref("closeBtn", closeBtn);
    r.Ref("GetBtn", GetBtn);
}

void BattlePassRewardPopup::Inject(Engine::Container& c) {
    _skinsConfig = &c.Resolve<Kerfuzz::Skins::SkinsConfig>();
    _skinsManager = &c.Resolve<Kerfuzz::Skins::SkinsManager>();
    _eventManager = &c.Resolve<EventManager>();
    _playerManager = &c.Resolve<Kerfuzz::Player::PlayerManager>();
    _spriteSetting = &c.Resolve<Kerfuzz::SpriteSetting>();
}

namespace {
// Accepts null, so a layout may leave out any of the parts passed to it.
void Show(Engine::Component* c, bool on) {
    if (c) c->gameObject().SetActive(on);
}
}  // namespace

void BattlePassRewardPopup::OnGetReward(const BattlePassElement& reward) {
    gameObject().SetActive(true);
    _open = true;
    // A reused popup may still show the last skin's name and rarity. They are hidden here and
    // shown again only for a skin.
    Show(headerLable, false);
    Show(rarityBack, false);
    // Copied because the equip button uses the id later, when the caller's reference may no longer
    // be valid.
    _cur_reward = reward;
    // Listeners are replaced on every open, so one click closes or equips once.
    if (closeBtn) {
        closeBtn->onClick.RemoveAllListeners();
        closeBtn->onClick.AddListener([this] { Close(); });
    }
    if (GetBtn) {
        GetBtn->onClick.RemoveAllListeners();
        GetBtn->onClick.AddListener([this] { Close(); });
    }
    // Cleared for every prize type, though a listener is added only for skins below. Otherwise a
    // reused popup would collect one equip handler per skin shown.
    if (equipBtn) equipBtn->onClick.RemoveAllListeners();

    std::string icon;
    switch (reward.Type) {
        case TypePrizeButtlePass::SoftMoney: icon = _spriteSetting->GetSoftSprite(reward.Id); break;
        case TypePrizeButtlePass::HardMoney: icon = _spriteSetting->GetHardSprite(reward.Id); break;
        case TypePrizeButtlePass::Skin:
            // An id that is not in the skins configuration leaves the icon without a picture, and
            // the popup still opens.
            if (const auto* skin = _skinsConfig->GetSkin(reward.Id)) icon = skin->PreviewImage;
            break;
        case TypePrizeButtlePass::RespawnTokens: icon = _spriteSetting->ResurrectionCoinSprite; break;
        default: Engine::Log::Error("Type {0} isn't support!!!", static_cast<int32_t>(reward.Type)); break;
    }
    if (rewardIcon) rewardIcon->SetSprite(icon);

    const bool isSkin = reward.Type == TypePrizeButtlePass::Skin;
    // Exactly one of these two is shown: a skin offers equip, other prizes offer get. closeBtn is
    // wired the same way for both.
    Show(GetBtn, !isSkin);
    Show(equipBtn, isSkin);
    if (countLable) {
        countLable->text = std::to_string(reward.Count);
        Show(countLable, reward.NeedShowCount);
    }
    if (isSkin) {
        if (equipBtn) equipBtn->onClick.AddListener([this] { EquipCurReward(); });
        if (headerLable) headerLable->text = LocalizationWrapper::GetLoc(Kerfuzz::Skins::SkinNameKey(reward.Id));
        // An unknown skin falls back to the rarity None, so the colour and label still come from
        // the configuration.
        const Kerfuzz::Skins::BaseSkinData* skin = _skinsConfig->GetSkin(reward.Id);
        const auto info =
            _skinsConfig->GetTypeRaritySkinInfo(skin ? skin->RaritySkin : Kerfuzz::Skins::TypeRaritySkin::None);
        if (rarityBack) rarityBack->color = info.Color;
        if (rarityText) rarityText->text = LocalizationWrapper::GetLoc(info.Name);
        Show(headerLable, true);
        Show(rarityBack, true);
    }
    PlaySound("award");
}

void BattlePassRewardPopup::Close() {
    // A second close of the same popup (two clicks in one frame) must not return it twice.
    if (!_open) return;
    _open = false;
    // Despawn already hides the popup through OnDespawned; the call after it also covers a popup
    // that has no pool.
    if (_pool) _pool->Despawn(this);
    gameObject().SetActive(false);
    PlaySound("tap");
}

void BattlePassRewardPopup::EquipCurReward() {
    // A click that arrives after the popup has closed must not change the player's skin.
    if (!_open) return;
    // The id goes out twice, as an event for listeners and directly to PlayerManager, so both have
    // to receive the same value.
    _eventManager->Send(Kerfuzz::Character::ChangePlayerSkin{_cur_reward.Id});
    _playerManager->SetSkin(_cur_reward.Id);
    gameObject().SetActive(false);
    PlaySound("tap");
    // _open is still true at this point, so Close does its full work. Clearing the flag earlier in
    // this method would keep the popup from returning to its pool.
    Close();
}

void BattlePassRewardPopup::PlaySound(const char* name) {
    _eventManager->Send(Game_PlaySound{.Name = std::string(name)});
}
