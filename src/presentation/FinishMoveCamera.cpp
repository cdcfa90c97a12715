/*
 * Places the camera from its target every frame, after the regular updates, so it uses the
 * position the target has already moved to.
 */
#include "presentation/FinishMoveCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/JsonMath.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace Kerfuzz::UI {

KERFUZZ_COMPONENT(FinishMoveCamera);

void FinishMoveCamera::Awake() {
    if (!GetComponent<Engine::Camera>()) gameObject().AddComponent<Engine::Camera>();
    _cameraTrans = &transform();
}

void FinishMoveCamera::LateUpdate() {
    if (!Tartget || !_cameraTrans) return;
    // With the default offset, a target at height 1 puts the camera at 3; at height -5 the sum is
    // -3 and DownPointY, 0, wins.
    glm::vec3 p = Tartget->localPosition() + Distance;
    if (p.y < DownPointY) p.y = DownPointY;
    _cameraTrans->SetLocalPosition(p);
}

void FinishMoveCamera::Read(Engine::ComponentReader& r) {
    r.Ref("Tartget", Tartget);
    r.Field("Distance", Distance);
    r.Field("DownPointY", DownPointY);
}

}  // namespace Kerfuzz::UI
