// Footsteps of a running character: a sound and a dust puff at alternating feet, twice per run cycle.
#include <gtest/gtest.h>

#include <any>

#include "characters/MovementFixture.h"
#include "characters/StepClouds.h"

using namespace Engine;
using Kerfuzz::Character::StepClouds;

namespace {

class StepCloudsTest : public MovementTest {};

TEST_F(StepCloudsTest, StepsAlternateFeetTwicePerRunCycleOnlyOnTheGround) {
    Ground();
    auto& m = Spawn({0, 0.02f, 0});
    auto& animator = Animate(m);
    auto* steps = m.GetComponent<StepClouds>();
    ASSERT_NE(steps, nullptr);
    steps->animator = &animator;
    ASSERT_TRUE(steps->stepParticles.valid());
    ASSERT_EQ(steps->stepPoints.size(), 2u);
    EXPECT_EQ(steps->characterMovement, &m);

    std::vector<std::string> sounds;
    bus().Subscribe<Game_PlaySound>(this, [&](Game_PlaySound& s) {
        sounds.push_back(std::any_cast<std::string>(s.Name));
        EXPECT_EQ(s.Parrent, &m.gameObject());
    });
    StartLevel();
    RunFor(1.0f);
    EXPECT_TRUE(sounds.empty());  // standing: no steps

    m.moveDirection = {1, 0, 0};
    RunFor(0.2f);  // up to speed: the run clip (1 s here) shows
    ASSERT_EQ(Shown(animator), "Run");
    sounds.clear();
    std::vector<float> puffX;
    for (int i = 0; i < 120; ++i) {
        RunFor(kFrame);
        for (GameObject* go : World::Get().AllObjects())
            if (go->name() == "StepCloud" && go->activeInHierarchy() && go->transform().position().y > -1) {
                puffX.push_back(go->transform().position().z);
                go->transform().SetPosition({0, -100, 0});  // seen: move it out of the count
            }
    }
    EXPECT_NEAR(static_cast<int>(std::count(sounds.begin(), sounds.end(), "step")), 4, 1);
    ASSERT_GE(puffX.size(), 3u);
    for (size_t i = 1; i < puffX.size(); ++i) EXPECT_LT(puffX[i] * puffX[i - 1], 0.0f);  // left, right, left...
    // Each puff goes a second after it appeared; the few built are shown again for later steps.
    m.moveDirection = {0, 0, 0};
    RunFor(1.2f);
    int built = 0;
    for (GameObject* go : World::Get().AllObjects())
        if (go->name() == "StepCloud") {
            EXPECT_FALSE(go->activeSelf());
            ++built;
        }
    EXPECT_LE(built, 4);

    // In the air the cycle goes on (feet alternate) but nothing is heard or seen.
    m.moveDirection = {1, 0, 0};
    RunFor(0.3f);
    m.rb->SetPosition(m.transform().position() + glm::vec3(0, 20, 0));
    RunFor(0.1f);
    ASSERT_FALSE(m.IsGrounded());
    sounds.clear();
    int flips = 0;
    for (int i = 0; i < 66; ++i) {
        const bool was = steps->variator;
        RunFor(kFrame);
        flips += steps->variator != was;
    }
    EXPECT_GE(flips, 2);
    EXPECT_TRUE(sounds.empty());
    bus().Unsubscribe<Game_PlaySound>(this);
}

}  // namespace
