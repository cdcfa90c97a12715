/*
 * Runs the level's on-screen messages: the countdown, the finish text, the mode name, the
 * condition line and the resurrection offer. The countdown and the finish message are timed
 * sequences kept in two members so that either can be cut short. A finish message stops both
 * before it starts, and disabling the object stops them too. The caller's callback is the last
 * step of the countdown, so it runs only when the countdown plays to its end.
 */
#include "presentation/LevelUI.h"

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "monetisation/ResurrectionManager.h"
#include "presentation/ResurrectionPanel.h"
#include "presentation/UpperText.h"
#include "ui/LocalizationWrapper.h"

namespace Kerfuzz::UI {

KERFUZZ_COMPONENT(LevelUI);

using Engine::Log;

void LevelUI::Inject(Engine::Container& c) {
    _eventManager = &c.Resolve<EventManager>();
    _resurrectionManager = &c.Resolve<Resurrection::ResurrectionManager>();
}

void LevelUI::Read(Engine::ComponentReader& r) {
    r.Ref("ModeNameText", ModeNameText);
    r.Ref("LostPlayerText", LostPlayerText);
    r.Ref("MsgText", MsgText);
    r.Field("MsgStrings", MsgStrings);
    r.Field("StartString", StartString);
    r.Field("TimeMsg", TimeMsg);
    r.Ref("StartPos", StartPos);
    r.Ref("EndPos", EndPos);
    r.Ref("FinishPanel", FinishPanel);
    r.Ref("FinishText", FinishText);
    r.Field("TimeDelay", TimeDelay);
    r.Field("TimeFinish", TimeFinish);
    r.Ref("ResurrectionPanel", ResurrectionPanel);
}

// Whatever the scene left visible is hidden here; each part is shown later by its own method.
void LevelUI::Start() {
    if (MsgText) MsgText->gameObject().SetActive(false);
    if (FinishPanel) FinishPanel->SetActive(false);
    if (ResurrectionPanel) ResurrectionPanel->gameObject().SetActive(false);
}

void LevelUI::OnEnable() {
    // The flag keeps repeated enabling from subscribing twice, and tells OnDisable whether there
    // is anything to remove.
    if (!_eventManager || _subscribed) return;
    _eventManager->Subscribe<Event::CompleteLevelEvent>(this, &LevelUI::OnCompleteLevel);
    _subscribed = true;
}

void LevelUI::OnDisable() {
    // Runs ahead of the early return, so the sequences stop even when no subscription was made.
    StopSequences();
    if (!_eventManager || !_subscribed) return;
    _eventManager->Unsubscribe<Event::CompleteLevelEvent>(this, &LevelUI::OnCompleteLevel);
    _subscribed = false;
}

void LevelUI::StopSequences() {
    // Jump to the end without the callbacks: a cut-short countdown never starts the level.
    _seqStart.Kill(true);
    _seqFinish.Kill(true);
    // The handles are emptied after the kill, so nothing here keeps pointing at a finished
    // sequence.
    _seqStart = {};
    _seqFinish = {};
}

namespace {
Engine::UI::RectTransform* RectOf(Engine::UI::Text* text) {
    return text ? text->GetComponent<Engine::UI::RectTransform>() : nullptr;
}
}  // namespace

// Builds the whole countdown up front and lets it play: half a second of silence, one slide per
// entry in MsgStrings, then the start word growing for half of TimeMsg. With 3 strings and a
// TimeMsg of 1 second it lasts 0.5 + 3 + 0.5 = 4 seconds before the callback. Steps without their
// text or positions still take their time, so the level starts at the same moment.
void LevelUI::ShowStartMsg(std::function<void()> callback) {
    if (_eventManager) {
        _eventManager->Send<Game_StopMusic>();
        _eventManager->Send(Game_PlaySound{.Name = std::string("start_game")});
    }
    // A second call replaces a countdown still running; otherwise two would write to the same
    // text.
    _seqStart.Kill(true);
    auto seq = Engine::Sequence::Create();
    seq.AppendInterval(0.5f);
    Engine::UI::RectTransform* rect = RectOf(MsgText);
    for (const std::string& s : MsgStrings) {
        // The string is captured by value because this step runs later, after the loop has moved
        // on. Scale goes back to 1 since the start word of an earlier countdown leaves it at 2.
        seq.AppendCallback([this, s, rect] {
            if (!MsgText) return;
            MsgText->gameObject().SetActive(true);
            MsgText->transform().SetLocalScale(glm::vec3(1.0f));
            MsgText->text = s;
            if (rect && StartPos) rect->anchoredPosition = StartPos->anchoredPosition;
        });
        if (rect && StartPos && EndPos) {
            // Slides the text from StartPos, where the step before put it, to EndPos. The link
            // ties the tween to the rectangle it moves.
            seq.Append(Engine::Tween::To([rect] { return rect->anchoredPosition; },
                                         [rect](glm::vec2 v) { rect->anchoredPosition = v; }, EndPos->anchoredPosition,
                                         TimeMsg)
                           .SetLink(*rect));
        } else {
            seq.AppendInterval(TimeMsg);
        }
        seq.AppendCallback([this] {
            if (MsgText) MsgText->gameObject().SetActive(false);
        });
    }
    // Unlike the strings before it, which are shown as they stand, the start word is a term and
    // goes through localisation. It appears at EndPos with scale 0, so the tween below makes it
    // grow from nothing to 2.
    seq.AppendCallback([this, rect] {
        if (!MsgText) return;
        MsgText->gameObject().SetActive(true);
        MsgText->transform().SetLocalScale(glm::vec3(0.0f));
        MsgText->text = Localization::LocalizationWrapper::GetLoc(StartString);
        if (rect && EndPos) rect->anchoredPosition = EndPos->anchoredPosition;
    });
    if (MsgText)
        seq.Append(Engine::Tween::Scale(MsgText->transform(), 2.0f, TimeMsg * 0.5f));
    else
        seq.AppendInterval(TimeMsg * 0.5f);
    seq.AppendCallback([this] {
        if (MsgText) MsgText->gameObject().SetActive(false);
        if (_eventManager) _eventManager->Send(Game_PlayMusic{.Name = "gameplay"});
    });
    // Comes after the music step, so the gameplay track has been requested before the level
    // starts.
    seq.AppendCallback([callback = std::move(callback)] {
        if (callback) callback();
    });
    // Links the sequence to this component, because its steps capture this.
    seq.SetLink(*this);
    _seqStart = seq;
}

namespace {
// A text shown in capitals is upper-cased again after its term changed.
void Recase(Engine::Component* text) {
    if (auto* upper = text ? text->GetComponent<UpperText>() : nullptr) upper->ToUpper();
}
}  // namespace

// Setting the term rewrites the text, so capitals have to be applied afterwards.
void LevelUI::SettingLocation(const std::string& nameLocation) {
    if (!ModeNameText) return;
    ModeNameText->SetTerm(nameLocation);
    Recase(ModeNameText);
}

void LevelUI::UpdateСondition(const std::string& text) {
    if (LostPlayerText) LostPlayerText->text = text;
}

// Waits TimeDelay, shows the panel, then grows the text from 0 to 1.5 over TimeFinish. OutBack
// overshoots 1.5 a little before settling.
void LevelUI::FinishMsg(const std::string& msg) {
    // Stops a running countdown as well, so it can't start the level behind the finish message.
    StopSequences();
    if (MsgText) MsgText->gameObject().SetActive(false);
    auto seq = Engine::Sequence::Create();
    seq.AppendInterval(TimeDelay);
    seq.AppendCallback([this, msg] {
        if (FinishPanel) FinishPanel->SetActive(true);
        if (!FinishText) return;
        FinishText->SetTerm(msg);
        Recase(FinishText);
        FinishText->transform().SetLocalScale(glm::vec3(0.0f));
    });
    // Without a text the sequence ends once the panel is shown.
    if (FinishText)
        seq.Append(Engine::Tween::Scale(FinishText->transform(), 1.5f, TimeFinish).SetEase(Engine::Ease::OutBack));
    seq.SetLink(*this);
    _seqFinish = seq;
}

void LevelUI::ShowResurrection(std::function<void()> fihishCallback) {
    if (!ResurrectionPanel) {
        // Without the offer on screen the player can only decline.
        Log::Error("{0}: LevelUI has no ResurrectionPanel!!!", gameObject().Path());
        // Called at once, so a caller waiting for the offer to end isn't left hanging.
        if (fihishCallback) fihishCallback();
        return;
    }
    ResurrectionPanel->Open(std::move(fihishCallback));
}

// Hides the whole level UI; being disabled then stops the sequences and drops the subscription
// through OnDisable.
void LevelUI::OnCompleteLevel() { gameObject().SetActive(false); }

}  // namespace Kerfuzz::UI
