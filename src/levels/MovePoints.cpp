/*
 * Moves an object from StartPoint to EndPoint and back in an endless tween, after a first wait of
 * TimeExpectations. Enabling puts the object at StartPoint and starts the wait, whose callback
 * builds the loop; disabling kills both sequences, so each enable starts afresh.
 */
#include "levels/MovePoints.h"

#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"

namespace Kerfuzz::Level::Move {

KERFUZZ_COMPONENT(MovePoints);

void MovePoints::OnEnable() {
    transform().SetLocalPosition(StartPoint);
    _start = Engine::Sequence::Create().AppendInterval(TimeExpectations).AppendCallback([this] { CreateAnim(); });
    _start.SetLink(*this);
}

void MovePoints::CreateAnim() {
    _seq.Kill();
    // Drawn once when the loop is built, so every round keeps the same pause until the next
    // enable.
    const float pause = IsRandomPause ? Engine::Random::Range(MinTimePause, MaxTimePause) : TimePause;
    _seq = Engine::Sequence::Create()
               .Append(Engine::Tween::LocalMove(transform(), EndPoint, Time))
               .AppendInterval(pause)
               .Append(Engine::Tween::LocalMove(transform(), StartPoint, Time));
    // This extra wait falls at StartPoint, before the next round begins.
    if (IntervalIdle) _seq.AppendInterval(kIdleInterval);
    _seq.SetLoops(-1).SetLink(*this);
}

void MovePoints::OnDisable() {
    _seq.Kill();
    // A start still waiting would begin moving the object while it is switched off, and then
    // fight the fresh start of the next enable.
    _start.Kill();
}

void MovePoints::Read(Engine::ComponentReader& reader) {
    reader.Field("StartPoint", StartPoint);
    reader.Field("EndPoint", EndPoint);
    reader.Field("IsRandomPause", IsRandomPause);
    reader.Field("MinTimePause", MinTimePause);
    reader.Field("MaxTimePause", MaxTimePause);
    reader.Field("Time", Time);
    reader.Field("TimePause", TimePause);
    reader.Field("TimeExpectations", TimeExpectations);
    reader.Field("IntervalIdle", IntervalIdle);
}

}  // namespace Kerfuzz::Level::Move
