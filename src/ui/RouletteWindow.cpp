/*
 * Shows a strip of level previews sliding past and a main picture that keeps changing while a
 * level loads. Open starts two independent parts: CreateAnim drives the main picture with tween
 * sequences, and Init places the cells and registers Step for every update. Step also polls the
 * GameManager and calls Close once the level is loaded. Close fades in EndImage and then
 * deactivates the window, while OnDisable stops whatever is still running.
 */
#include "ui/RouletteWindow.h"

#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/LevelConfig.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/TweenSequenceHelper.h"

namespace Kerfuzz::UI {

KERFUZZ_COMPONENT(RouletteElement);
KERFUZZ_COMPONENT(RouletteWindow);

void RouletteElement::Read(Engine::ComponentReader& r) { r.Ref("Icon", Icon); }

Engine::UI::RectTransform& RouletteElement::Rect() const { return Engine::UI::RectTransform::Of(gameObject()); }

void RouletteElement::SetPicture(const std::string& name) {
    if (!Icon) return;
    // An empty name, as returned when there are no levels, clears the picture.
    if (name.empty()) Icon->sprite = {};
    else Icon->SetSprite(name);
}

void RouletteWindow::Read(Engine::ComponentReader& r) {
    r.RefList("MoveImeges", MoveImeges);
    r.Ref("Icon", Icon);
    r.Ref("EndImage", EndImage);
    r.Field("Indent", Indent);
    r.Field("TimeScale", TimeScale);
    r.Field("TimeEnd", TimeEnd);
    r.Field("TimeUpdateImage", TimeUpdateImage);
    r.Field("Speed", Speed);
    r.Ref("StartPos", StartPos);
    r.Ref("EndPos", EndPos);
}

void RouletteWindow::Inject(Engine::Container& c) {
    _levelConfig = &c.Resolve<Level::LevelConfig>();
    _gameManager = &c.Resolve<Game::GameManager>();
    _eventManager = &c.Resolve<EventManager>();
}

void RouletteWindow::Start() { Open(); }

std::string RouletteWindow::GetNextImage() {
    const auto& levels = _levelConfig->CommonLevelInfos;
    if (levels.empty()) return {};
    // Advances before reading and wraps by the remainder: with 5 levels, index 7 gives entry 2.
    // The cells share this index, so the strip runs through the levels in order.
    ++_indexImage;
    return levels[static_cast<size_t>(_indexImage) % levels.size()].Preview;
}

std::string RouletteWindow::GetRandomImage() {
    const auto& levels = _levelConfig->CommonLevelInfos;
    if (levels.empty()) return {};
    // The previous pick isn't compared, so the same preview can come up twice in a row.
    return levels[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(levels.size())))].Preview;
}

void RouletteWindow::SetRandomPreview() {
    if (Icon) Icon->SetPicture(GetRandomImage());
    // Counts the change even when there is no icon to show it.
    ++_previewChanges;
}

void RouletteWindow::Open() {
    _eventManager->Send(Game_PlayMusic{.Name = "before_fight"});
    if (EndImage) EndImage->gameObject().SetActive(false);
    gameObject().SetActive(true);
    // Cleared so that a window opened again can close again.
    _closing = false;
    CreateAnim();
    Init();
}

void RouletteWindow::CreateAnim() {
    // Ends the sequences of an earlier opening, so two loops don't change the picture at once.
    TweenSequenceHelper::ResetSequence(_seqAnim, false);
    TweenSequenceHelper::ResetSequence(_seqLoop, false);
    SetRandomPreview();
    _seqAnim = TweenSequenceHelper::CreateSequence().SetUpdate(true).SetLink(*this);
    if (Icon) {
        // Starts at zero size and grows to full scale within TimeScale seconds.
        Icon->transform().SetLocalScale(glm::vec3(0.0f));
        _seqAnim.Append(Engine::Tween::Scale(Icon->transform(), 1.0f, TimeScale).SetEase(Engine::Ease::OutBack));
    }
    // The endless part: a new picture every TimeUpdateImage seconds.
    _seqAnim.AppendInterval(TimeUpdateImage).AppendCallback([this] { SetRandomPreview(); }).OnComplete([this] {
        // Created only when the opening sequence completes, so the growing isn't part of what
        // repeats.
        _seqLoop = TweenSequenceHelper::CreateSequence().SetUpdate(true).SetLink(*this);
        _seqLoop.AppendInterval(TimeUpdateImage).AppendCallback([this] { SetRandomPreview(); }).SetLoops(-1);
    });
}

void RouletteWindow::Init() {
    const glm::vec2 start = StartPos ? StartPos->anchoredPosition : glm::vec2(0.0f);
    for (size_t a = 0; a < MoveImeges.size(); ++a) {
        RouletteElement* cell = MoveImeges[a];
        if (!cell) continue;
        auto& rect = cell->Rect();
        const float w = rect.sizeDelta.x;
        const float fa = static_cast<float>(a);
        // Lays the cells out towards lower x, one width plus Indent apart. With a start of 0, a
        // width of 100 and an Indent of 10, the first three stand at 10, -100 and -210.
        rect.anchoredPosition = {start.x - (w * fa + Indent * (fa - 1)), rect.anchoredPosition.y};
        cell->gameObject().SetActive(true);
        cell->SetPicture(GetNextImage());
    }
    Engine::UpdateDispatcher::Add(Engine::UpdatePhase::Update, this, [this] { Step(); });
}

void RouletteWindow::Step() {
    const float endX = EndPos ? EndPos->anchoredPosition.x : 0.0f;
    const float startX = StartPos ? StartPos->anchoredPosition.x : 0.0f;
    for (RouletteElement* cell : MoveImeges) {
        if (!cell) continue;
        auto& rect = cell->Rect();
        // Speed is the distance covered in one update.
        float x = rect.anchoredPosition.x - Speed;
        if (x < endX) {
            cell->SetPicture(GetNextImage());
            // Keeps the overshoot, so the gaps between cells survive the jump. With an end of -500
            // and a start of 100, a cell at -503 goes to 97.
            x = x - endX + startX;
        }
        rect.anchoredPosition.x = x;
    }
    // Comes after the loop because Close may deactivate the window at once.
    if (!_closing && _gameManager->IsLevelLoad()) Close();
}

void RouletteWindow::Close() {
    if (_closing) return;
    // Set before the fade, so the updates that follow don't start it again. The cells keep sliding
    // until the fade is over.
    _closing = true;
    TweenSequenceHelper::ResetSequence(_seqEnd, false);
    auto finish = [this] {
        Engine::UpdateDispatcher::Remove(Engine::UpdatePhase::Update, this);
        gameObject().SetActive(false);
    };
    // With nothing to fade, the window closes immediately.
    if (!EndImage) {
        finish();
        return;
    }
    // White and fully transparent; the tween raises the alpha to 1 over TimeEnd seconds.
    EndImage->color = {1, 1, 1, 0};
    EndImage->gameObject().SetActive(true);
    Engine::UI::Image* end = EndImage;
    _seqEnd = TweenSequenceHelper::CreateSequence().SetUpdate(true).SetLink(*this);
    _seqEnd.Append(Engine::Tween::Fade([end] { return end->color; }, [end](glm::vec4 c) { end->color = c; }, 1.0f, TimeEnd))
        .AppendCallback(finish);
}

// Covers a window disabled from outside as well as one that closed itself, so no sequence or
// update step goes on. The cells hidden here are shown again by Init.
void RouletteWindow::OnDisable() {
    TweenSequenceHelper::ResetSequence(_seqAnim, false);
    TweenSequenceHelper::ResetSequence(_seqLoop, false);
    TweenSequenceHelper::ResetSequence(_seqEnd, false);
    for (RouletteElement* cell : MoveImeges)
        if (cell) cell->gameObject().SetActive(false);
    Engine::UpdateDispatcher::Remove(Engine::UpdatePhase::Update, this);
}

}  // namespace Kerfuzz::UI
