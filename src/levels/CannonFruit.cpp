/*
 * Finds the fruit's body when the scene data names none, and on destruction has Cannon drop its
 * pointers to the fruit.
 */
#include "levels/CannonFruit.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/physics/Rigidbody.h"
#include "levels/Cannon.h"

KERFUZZ_COMPONENT(CannonFruit);

void CannonFruit::Awake() {
    if (!Rigidbody) Rigidbody = GetComponent<Engine::Rigidbody>();
}

void CannonFruit::OnDestroy() { Cannon::ForgetFruit(*this); }

void CannonFruit::Read(Engine::ComponentReader& reader) { reader.Ref("Rigidbody", Rigidbody); }
