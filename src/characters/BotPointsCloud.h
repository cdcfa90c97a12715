#pragma once
// A trigger volume with target points: a bot entering it heads for the point nearest to it. The
// points are copied from their transforms once, when the component wakes.
//
// Scene data: "pointsTransforms" (list of object paths).
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Kerfuzz::Character {

class BotPointsCloud final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(BotPointsCloud)

    std::vector<Engine::Transform*> pointsTransforms;
    std::vector<glm::vec3> points;

    /// Index of the first point nearest `position` (squared distance; the earlier point wins a
    /// tie), or -1 for an empty cloud — which logs one error naming this object, once.
    int NearestIndex(const glm::vec3& position);

    void Awake() override;
    void OnTriggerEnter(Engine::Collider& other) override;
    void Read(Engine::ComponentReader& reader) override;

private:
    bool _reportedEmpty = false;
};

}  // namespace Kerfuzz::Character
