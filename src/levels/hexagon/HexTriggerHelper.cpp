/*
 * Registers the component, whose handler passes each entering collider to its listeners.
 */
#include "levels/hexagon/HexTriggerHelper.h"

#include "engine/core/SceneLoader.h"

KERFUZZ_COMPONENT(HexTriggerHelper);
