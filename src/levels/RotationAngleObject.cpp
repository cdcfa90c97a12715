/*
 * Builds an endless two-leg tween between StartAngle and EndAngle, driving either the rigid body
 * or the transform. OnEnable calls CreateAnim at once or through a delay sequence, and OnDisable
 * kills both sequences, so each enable starts afresh.
 */
#include "levels/RotationAngleObject.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/physics/Rigidbody.h"

namespace Kerfuzz::Level::Move {

KERFUZZ_COMPONENT(RotationAngleObject);

void RotationAngleObject::OnEnable() {
    if (TimeExpectations <= 0) {
        CreateAnim();
        return;
    }
    _start = Engine::Sequence::Create().AppendInterval(TimeExpectations).AppendCallback([this] { CreateAnim(); });
    _start.SetLink(*this);
}

void RotationAngleObject::CreateAnim() {
    if (!_rigidbody) _rigidbody = GetComponent<Engine::Rigidbody>();
    bool physics = UsePhysics;
    // Without a body the swing falls back to the transform, so the object still moves and rb below
    // is not null.
    if (physics && !_rigidbody) {
        Engine::Log::Error("Rigidbody isn't find for Physics mode!!!");
        physics = false;
    }
    _seq.Kill();
    _seq = Engine::Sequence::Create();
    if (physics) {
        Engine::Rigidbody* rb = _rigidbody;
        // The start pose is set outright, so a rebuilt swing begins at StartAngle wherever the
        // last one stopped.
        rb->SetRotation(Engine::Euler(StartAngle));
        auto get = [rb] { return rb->rotation(); };
        auto set = [rb](glm::quat q) { rb->MoveRotation(q); };
        _seq.Append(Engine::Tween::Rotate(get, set, EndAngle, TimeRotation, RotateMode).SetEase(EaseFunc))
            .Append(Engine::Tween::Rotate(get, set, StartAngle, TimeRotation, RotateMode).SetEase(EaseFunc));
    } else {
        transform().SetEulerAngles(StartAngle);
        _seq.Append(Engine::Tween::LocalRotate(transform(), EndAngle, TimeRotation, RotateMode).SetEase(EaseFunc))
            .Append(Engine::Tween::LocalRotate(transform(), StartAngle, TimeRotation, RotateMode).SetEase(EaseFunc));
    }
    // One loop holds both legs, so a round takes twice TimeRotation: 2 s at the default of 1 s.
    _seq.SetLoops(-1).SetLink(*this);
}

void RotationAngleObject::OnDisable() {
    _seq.Kill();
    _start.Kill();  // see MovePoints: a pending start must not fire while switched off
}

void RotationAngleObject::Read(Engine::ComponentReader& reader) {
    reader.Field("StartAngle", StartAngle);
    reader.Field("EndAngle", EndAngle);
    // Enums are read through an int; the present value stays when the reader reports no such
    // field.
    int ease = static_cast<int>(EaseFunc);
    if (reader.Field("EaseFunc", ease)) EaseFunc = static_cast<Engine::Ease>(ease);
    int mode = static_cast<int>(RotateMode);
    if (reader.Field("RotateMode", mode)) RotateMode = static_cast<Engine::RotateMode>(mode);
    reader.Field("TimeRotation", TimeRotation);
    reader.Field("TimeExpectations", TimeExpectations);
    reader.Field("UsePhysics", UsePhysics);
}

}  // namespace Kerfuzz::Level::Move
