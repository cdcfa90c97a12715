#pragma once
// Moves its object back and forth between two local positions for as long as it is enabled:
// there, a pause, back, and (optionally) a short idle before the next round.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/tween/Tween.h"

namespace Kerfuzz::Level::Move {

class MovePoints final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(MovePoints)

    glm::vec3 StartPoint{0.0f};  ///< local position
    glm::vec3 EndPoint{0.0f};    ///< local position
    /// Draw the pause at the end point from [MinTimePause, MaxTimePause] (once per enable).
    bool IsRandomPause = false;
    float MinTimePause = 0.0f;
    float MaxTimePause = 0.0f;
    float Time = 1.0f;              ///< seconds of each one-way move
    float TimePause = 0.0f;         ///< pause at the end point, seconds
    float TimeExpectations = 0.0f;  ///< delay before the first move, seconds
    bool IntervalIdle = true;       ///< a further 0.65 s pause at the start point

    static constexpr float kIdleInterval = 0.65f;

    /// Builds the endless back-and-forth sequence (replacing a running one).
    void CreateAnim();
    const Engine::Sequence& sequence() const { return _seq; }

    void OnEnable() override;
    void OnDisable() override;
    void Read(Engine::ComponentReader& reader) override;

private:
    Engine::Sequence _seq;
    Engine::Sequence _start;
};

}  // namespace Kerfuzz::Level::Move
