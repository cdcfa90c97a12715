/*
 * Plays the elimination screen once a level is completed. OnCompleteLevel notes the result and
 * calls Open, which pairs registry entries with cells by index, places the characters and sorts
 * their cells into _drops and _winChars. CreateAnim then builds one sequence from these two lists:
 * camera move, drops, qualified look and, last, HandOver, which reports the stored result to the
 * GameManager. The sequence runs on after Open returns and its callbacks use this component's
 * members, so OnDisable kills it.
 */
#include "levels/dropout/DropoutController.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "characters/ICharacter.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonMath.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/audio/AudioListener.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "levels/dropout/DropoutElement.h"
#include "ui/LocalizationWrapper.h"

namespace Kerfuzz::Dropout {

KERFUZZ_COMPONENT(DropoutController);

using Engine::Log;
using Localization::LocalizationWrapper;

// Sets whichever parts the look holds; a look that was never read has neither and leaves the mesh
// unchanged.
void CellLook::Apply(Engine::MeshRenderer& mesh) const {
    if (material) mesh.SetSharedMaterial(material);
    if (color) {
        Engine::MaterialPropertyBlock block;
        // Starting from the mesh's present block keeps its other property overrides; a fresh block
        // would replace them.
        mesh.GetPropertyBlock(block);
        block.SetColor("_Color", *color);
        mesh.SetPropertyBlock(block);
    }
}

namespace {
// A string is looked up as a material name, any other value is read as a colour. A missing field,
// or a colour that fails to read, leaves `out` as it was.
void ReadLook(Engine::ComponentReader& r, const char* field, CellLook& out) {
    auto it = r.fields().find(field);
    if (it == r.fields().end()) return;
    if (it->is_string()) {
        out.material = Engine::Materials::Get(it->get<std::string>());
        if (!out.material) r.FieldError(field, "no material named '" + it->get<std::string>() + "'");
        return;
    }
    glm::vec4 c(1.0f);
    if (r.Field(field, c)) out.color = c;
}
}  // namespace

void DropoutController::Inject(Engine::Container& c) {
    _eventManager = &c.Resolve<EventManager>();
    _charactersManager = &c.Resolve<Character::CharactersManager>();
    _gameManager = &c.Resolve<Game::GameManager>();
    _levelManager = &c.Resolve<Level::LevelManager>();
}

void DropoutController::Read(Engine::ComponentReader& r) {
    r.Ref("DropObj", DropObj);
    r.RefList("DropoutElements", DropoutElements);
    ReadLook(r, "NormalMaterial", NormalMaterial);
    ReadLook(r, "WinMaterial", WinMaterial);
    r.Field("CharDisc", CharDisc);
    r.Ref("LostText", LostText);
    r.Ref("LostBack", LostBack);
    r.Field("NormalBackColor", NormalBackColor);
    r.Field("QualifiedBackColor", QualifiedBackColor);
    r.Ref("Camera", Camera);
    r.Ref("EndPosCamera", EndPosCamera);
    r.Field("DistanceToChar", DistanceToChar);
    r.Ref("PostGameBack", PostGameBack);
}

void DropoutController::Awake() {
    // Hidden until Open, which shows it once the row is set up.
    if (DropObj) DropObj->SetActive(false);
}

void DropoutController::OnEnable() {
    // The flag pairs each Subscribe with one Unsubscribe, however often the component is switched
    // on and off.
    if (!_eventManager || _subscribed) return;
    _eventManager->Subscribe<Event::CompleteLevelEvent>(this, &DropoutController::OnCompleteLevel);
    _subscribed = true;
}

void DropoutController::OnDisable() {
    _seq.Kill();
    if (!_eventManager || !_subscribed) return;
    _eventManager->Unsubscribe<Event::CompleteLevelEvent>(this, &DropoutController::OnCompleteLevel);
    _subscribed = false;
}

void DropoutController::OnCompleteLevel(const Event::CompleteLevelEvent& e) {
    // The session-win celebration takes the last won level.
    if (e.IsWin && _levelManager && _levelManager->IsLastLevel()) return;
    // The first result stands: a later event must not change _isWin while the sequence that will
    // report it is running.
    if (_isOpen) return;
    _isWin = e.IsWin;
    Open();
}

void DropoutController::UpdateText() {
    if (LostText) LostText->text = LocalizationWrapper::FormatLoc(REMAIN_STR, _countChars);
}

void DropoutController::Open() {
    if (_isOpen) {
        Log::Warning("{0}: the elimination screen is already open", gameObject().Path());
        return;
    }
    _isOpen = true;
    if (_eventManager) _eventManager->Send(Game_PlayMusic{.Name = "before_fight"});
    // Without a manager the list is empty, and the sequence still runs through to HandOver.
    _characters = _charactersManager ? _charactersManager->GetAllCharacters()
                                     : std::vector<Character::CharactersManager::Entry>{};
    _countChars = 0;
    // Counted before any drop, so the text starts at the full number: with 8 active entries, 3 of
    // them dropped, it shows 8, then 7, 6 and 5.
    for (const auto& e : _characters) _countChars += e->IsActive ? 1 : 0;
    if (LostBack) LostBack->color = NormalBackColor;
    if (PostGameBack) PostGameBack->SetActive(false);
    UpdateText();
    if (DropoutElements.size() < _characters.size()) Log::Error("Сharacters more than cells!!!");

    _drops.clear();
    _winChars.clear();
    for (size_t i = 0; i < DropoutElements.size() && i < _characters.size(); ++i) {
        DropoutElement* cell = DropoutElements[i];
        const auto& entry = _characters[i];
        if (!cell) continue;
        // Char may point to a destroyed object, so the id is checked before anything is called on
        // it.
        const bool alive = entry->Char && Engine::World::Get().IsAlive(entry->ObjectId);
        // Such an entry has its trapdoor hidden and enters neither list, so the animation passes
        // its cell by.
        if (!entry->IsActive || !alive) {
            if (cell->Trans) cell->Trans->gameObject().SetActive(false);
            continue;
        }
        entry->Char->SetActive(true);
        if (cell->Trans) cell->Trans->gameObject().SetActive(true);
        cell->SetOpenPosition();
        if (cell->PosChar) {
            entry->Char->SetPosition(cell->PosChar->position());
            entry->Char->SetDirection(cell->PosChar->forward());
            // Spin left over from the level would turn the character away from the direction just
            // set.
            if (auto* rb = entry->Char->Rigidbody()) rb->SetAngularVelocity(glm::vec3(0.0f));
        }
        // CreateAnim finds the character to pull through this pointer.
        cell->Character = entry->Char;
        (entry->IsDropped ? _drops : _winChars).push_back(cell);
        if (entry->IsPlayer && Camera && cell->PosChar)
            Camera->transform().SetPosition(cell->PosChar->position() + DistanceToChar);
        if (cell->Mesh) NormalMaterial.Apply(*cell->Mesh);
    }
    if (DropObj) DropObj->SetActive(true);
    // The screen's camera is where the player hears from now.
    if (Camera) {
        auto* listener = Camera->GetComponent<Engine::AudioListener>();
        if (!listener) listener = &Camera->gameObject().AddComponent<Engine::AudioListener>();
        listener->SetEnabled(true);
    }
    CreateAnim();
}

// Needs the lists filled by Open. With 3 drops the steps are a 1.5 s pause, 1.5 s of camera move,
// 3 times 0.08 s and a 1.5 s end pause, so HandOver comes after 4.74 s. Without a camera or its
// end point, an interval of the same length keeps that timing.
void DropoutController::CreateAnim() {
    _seq.Kill();
    auto seq = Engine::Sequence::Create();
    seq.AppendInterval(START_PAUSE);
    if (Camera && EndPosCamera)
        seq.Append(Engine::Tween::Move(Camera->transform(), EndPosCamera->position(), CAMERA_MOVE));
    else
        seq.AppendInterval(CAMERA_MOVE);
    // A random order from the seeded generator (a headless run repeats).
    std::shuffle(_drops.begin(), _drops.end(), Engine::Random::Generator());
    for (DropoutElement* cell : _drops) {
        // Runs as the trapdoor starts to move, so the counter and the sound go with the fall.
        seq.AppendCallback([this] {
            --_countChars;
            UpdateText();
            if (_eventManager) _eventManager->Send(Game_PlaySound{.Name = std::string("bodyFall")});
        });
        seq.Append(cell->AnimDischarge(DISCHARGE_TIME));
        if (cell->Character && cell->PosChar) {
            Character::ICharacter* character = cell->Character;
            // The character may be destroyed while the sequence is still waiting, so both lambdas
            // check this id before they touch the pointer.
            const uint64_t id = character->gameObject().id();
            // With the default CharDisc a spot at (3, 0, 0) gives a target of (3, -2, 0). The pull
            // is joined to the trapdoor's move and, at 0.07 s against 0.08 s, ends just before it.
            const glm::vec3 to = cell->PosChar->position() + CharDisc;
            seq.Join(Engine::Tween::To(
                         [character, id] {
                             // The zero is a filler for a dead character; the setter returns
                             // before using it.
                             if (!Engine::World::Get().IsAlive(id)) return glm::vec3(0.0f);
                             auto* rb = character->Rigidbody();
                             return rb ? rb->position() : character->gameObject().transform().position();
                         },
                         [character, id](glm::vec3 p) {
                             if (!Engine::World::Get().IsAlive(id)) return;
                             if (auto* rb = character->Rigidbody())
                                 rb->MovePosition(p);
                             else
                                 character->gameObject().transform().SetPosition(p);
                         },
                         to, PULL_TIME)
                         .SetLink(id));
        }
    }
    // By now each drop has lowered _countChars, so the text gives the number that stayed.
    seq.AppendCallback([this] {
        if (_eventManager) _eventManager->Send(Game_PlaySound{.Name = std::string("award")});
        if (LostBack) LostBack->color = QualifiedBackColor;
        if (LostText) LostText->text = LocalizationWrapper::FormatLoc(QUALIFIED_STR, _countChars);
        for (DropoutElement* cell : _winChars)
            if (cell->Mesh) WinMaterial.Apply(*cell->Mesh);
    });
    seq.AppendInterval(END_PAUSE);
    seq.AppendCallback([this] { HandOver(); });
    seq.SetLink(*this);
    _seq = seq;
}

void DropoutController::HandOver() {
    if (_handedOver || !_gameManager) return;
    _handedOver = true;
    if (_isWin)
        _gameManager->WinLevel();
    else
        _gameManager->LoseLevel();
    // Asked after the report, so the check sees the state that WinLevel or LoseLevel left behind.
    if (PostGameBack && _levelManager && _levelManager->IsSessionComplite()) PostGameBack->SetActive(true);
}

}  // namespace Kerfuzz::Dropout
