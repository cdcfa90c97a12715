/*
 * Turns the horizontal part of a drag into yaw on the referenced transform.
 */
#include "characters/RotationChar.h"

#include "engine/core/SceneLoader.h"

namespace Kerfuzz::Character {

KERFUZZ_COMPONENT(RotationChar);

void RotationChar::Read(Engine::ComponentReader& r) { r.Ref("ObjRotation", ObjRotation); }

void RotationChar::OnDrag(const Engine::UI::PointerEventData& e) {
    if (!ObjRotation || e.delta.x == 0) return;
    glm::vec3 euler = ObjRotation->eulerAngles();
    // A delta.x of 100 takes 30 degrees off the yaw.
    euler.y -= DEGREES_PER_PIXEL * e.delta.x;
    ObjRotation->SetEulerAngles(euler);
}

}  // namespace Kerfuzz::Character
