/*
 * Collects the target positions on waking and offers itself to each bot that enters. The choice of
 * point happens in BotController::SetPointsCloud, which calls back into NearestIndex and then
 * reads points directly.
 */
#include "characters/BotPointsCloud.h"

#include "characters/BotController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/physics/Collider.h"

namespace Kerfuzz::Character {

KERFUZZ_COMPONENT(BotPointsCloud);

void BotPointsCloud::Awake() {
    points.clear();
    points.reserve(pointsTransforms.size());
    int missing = 0;
    for (const Engine::Transform* t : pointsTransforms) {
        // Null entries are dropped, so indices can shift: with the second of three transforms
        // missing, the third ends up at index 1 of points.
        if (t)
            points.push_back(t->position());
        else
            ++missing;
    }
    if (missing > 0)
        Engine::Log::Error("BotPointsCloud on '{0}': {1} of its points name no object; they are left out", gameObject().Path(),
                           missing);
}

int BotPointsCloud::NearestIndex(const glm::vec3& position) {
    if (points.empty()) {
        if (!_reportedEmpty) Engine::Log::Error("BotPointsCloud on '{0}' has no points; bots entering it keep their target", gameObject().Path());
        _reportedEmpty = true;
        // SetPointsCloud tests for this negative value before it indexes points.
        return -1;
    }
    int best = 0;
    float bestSq = glm::dot(points[0] - position, points[0] - position);
    for (size_t i = 1; i < points.size(); ++i) {
        const glm::vec3 d = points[i] - position;
        const float sq = glm::dot(d, d);
        // Squared distances order the same way as distances, so no square root is needed.
        if (sq < bestSq) {
            bestSq = sq;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void BotPointsCloud::OnTriggerEnter(Engine::Collider& other) {
    if (auto* bot = other.gameObject().GetComponent<BotController>()) bot->SetPointsCloud(this);
}

void BotPointsCloud::Read(Engine::ComponentReader& r) { r.RefList("pointsTransforms", pointsTransforms); }

}  // namespace Kerfuzz::Character
