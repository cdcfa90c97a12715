/*
 * Holds one cell's scene references and moves its trapdoor between two local positions: at PosOpen
 * it carries the character, at PosClose it has let go.
 */
#include "levels/dropout/DropoutElement.h"

#include "engine/core/JsonMath.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"

namespace Kerfuzz::Dropout {

KERFUZZ_COMPONENT(DropoutElement);

void DropoutElement::Read(Engine::ComponentReader& r) {
    r.Ref("PosChar", PosChar);
    r.Field("PosOpen", PosOpen);
    r.Field("PosClose", PosClose);
    r.Ref("Mesh", Mesh);
    r.Ref("Trans", Trans);
}

void DropoutElement::SetOpenPosition() {
    if (Trans) Trans->SetLocalPosition(PosOpen);
}

void DropoutElement::SetClosePosition() {
    if (Trans) Trans->SetLocalPosition(PosClose);
}

Engine::Tween DropoutElement::AnimDischarge(float time) {
    // Without a trapdoor an idle tween of the same length keeps the caller's sequence in time.
    if (!Trans) return Engine::Tween::To([] { return 0.0f; }, [](float) {}, 1.0f, time);
    return Engine::Tween::LocalMove(*Trans, PosClose, time);
}

}  // namespace Kerfuzz::Dropout
