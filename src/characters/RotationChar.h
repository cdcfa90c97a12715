#pragma once
// A touch area over the menu character: dragging across it (finger or mouse) spins the character
// about the vertical axis, 0.3 degrees per pixel, against the drag.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/PointerHandlers.h"

namespace Kerfuzz::Character {

class RotationChar : public Engine::Component, public Engine::UI::IDragHandler {
public:
    KERFUZZ_COMPONENT_TYPE(RotationChar)
    static constexpr float DEGREES_PER_PIXEL = 0.3f;
    Engine::Transform* ObjRotation = nullptr;

    void Read(Engine::ComponentReader& r) override;
    void OnDrag(const Engine::UI::PointerEventData& e) override;
    bool UsesDragThreshold() const override { return false; }
};

}  // namespace Kerfuzz::Character
