// Football through the real game flow and physics: the shipped pitch with a short clock and six
// characters standing still, the goals scripted by putting the ball into a goal volume.
#include <algorithm>
#include <array>
#include <vector>

#include "characters/BotController.h"
#include "characters/ICharacter.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "levels/LevelPlayFixture.h"
#include "levels/RespawnZone.h"
#include "levels/football/BallNavigationObstacle.h"
#include "levels/football/BotFootBallTeamGoals.h"
#include "levels/football/FootballLevelController.h"
#include "engine/ui/Text.h"
#include "presentation/LevelUI.h"
#include "ui/LocalizationWrapper.h"

namespace {

using Kerfuzz::Character::ICharacter;
using Kerfuzz::Level::FootballLevelController;

class FootballFlowTest : public LevelPlay::Fixture {
protected:
    void Start(int gameTime, const char* arena = "RaceDevArena.json") {
        Play("football_pitch", "Level_FootballPitch", arena, [&](nlohmann::json& scene) {
            LevelPlay::EditComponent(scene, "FootballLevelController", [&](nlohmann::json& c) { c["gameTime"] = gameTime; });
        });
        level_ = LevelPlay::FindOne<FootballLevelController>();
        ball_ = LevelPlay::FindOne<BallNavigationObstacle>();
        ASSERT_NE(level_, nullptr);
        ASSERT_NE(ball_, nullptr);
        ASSERT_EQ(level_->goals.size(), 2u);
    }
    /// Puts the ball into the goal of `side` and waits for the goal to count.
    void Score(int side) {
        BotFootBallTeamGoals* against = level_->goals[static_cast<size_t>(side)];
        const int before = against->GoalsToMeCount();
        const glm::vec3 at = against->goalTrigger->transform().position();
        auto* rb = ball_->GetComponent<Engine::Rigidbody>();
        rb->SetVelocity(glm::vec3(0.0f));
        rb->SetPosition(at);
        ball_->transform().SetPosition(at);
        ASSERT_TRUE(RunUntil([&] { return against->GoalsToMeCount() > before; }, 1));
        EXPECT_EQ(against->GoalsToMeCount(), before + 1);
        // The goal put the ball back on its spot.
        EXPECT_LT(glm::length(ball_->transform().position() - against->goalTrigger->spawnPoint.Position()), 1.0f);
        RunFor(0.1f);
    }
    std::vector<ICharacter*> Side(int side) const { return level_->goals[static_cast<size_t>(side)]->Team(); }

    FootballLevelController* level_ = nullptr;
    BallNavigationObstacle* ball_ = nullptr;
};

TEST_F(FootballFlowTest, TheGeneratedPitchHoldsWhatTheMatchNeeds) {
    Start(5);
    EXPECT_GE(level_->StartPositionsLeft.size(), 30u);
    EXPECT_GE(level_->StartPositionsRight.size(), 30u);
    // Two goals, one at each end, each side at its own; each side's places in its own half.
    const BotFootBallTeamGoals* left = level_->goals[0];
    const BotFootBallTeamGoals* right = level_->goals[1];
    ASSERT_NE(left->goalTrigger, nullptr);
    ASSERT_NE(right->goalTrigger, nullptr);
    EXPECT_LT(left->goalTrigger->transform().position().x, -10.0f);
    EXPECT_GT(right->goalTrigger->transform().position().x, 10.0f);
    EXPECT_LT(left->transform().position().x, 0.0f);
    EXPECT_GT(right->transform().position().x, 0.0f);
    for (const auto& p : level_->StartPositionsLeft) EXPECT_LT(p.Position().x, 0.0f);
    for (const auto& p : level_->StartPositionsRight) EXPECT_GT(p.Position().x, 0.0f);
    EXPECT_NE(left->ball, nullptr);
}

TEST_F(FootballFlowTest, BotsPastTheirBallRunBackToDefendAndTheOthersAttackIt) {
    Start(30, "BotDevArena.json");  // characters with bot brains
    RunFor(0.5f);
    // The ball deep in the left half: left bots up the pitch of it fall back to their goal, the rest
    // of the left side and the whole right side go for the ball.
    const glm::vec3 at(-12.0f, 0.55f, 0.0f);
    auto* rb = ball_->GetComponent<Engine::Rigidbody>();
    rb->SetVelocity(glm::vec3(0.0f));
    rb->SetPosition(at);
    ball_->transform().SetPosition(at);
    RunFor(2.0f / 60);
    int defending = 0, attacking = 0;
    for (int s = 0; s < 2; ++s) {
        const BotFootBallTeamGoals* side = level_->goals[static_cast<size_t>(s)];
        const glm::vec3 own = side->transform().position();
        const glm::vec3 ball = ball_->transform().position();
        for (ICharacter* c : Side(s)) {
            auto* bot = c->gameObject().GetComponent<Kerfuzz::Character::BotController>();
            if (!bot) continue;
            const glm::vec3 p = c->gameObject().transform().position();
            const bool past = std::abs(own.x - p.x) > std::abs(own.x - ball.x) - side->ballOffset;
            const glm::vec3 target = past ? own : ball;
            EXPECT_LT(glm::length(glm::vec2(bot->Destination().x - target.x, bot->Destination().z - target.z)), 1.5f)
                << c->gameObject().name() << (past ? " defends" : " attacks");
            (past ? defending : attacking) += 1;
            if (s == 1) {
                EXPECT_FALSE(past);
            }
        }
    }
    EXPECT_GT(defending, 0);
    EXPECT_GT(attacking, 0);
}

TEST_F(FootballFlowTest, TwoOneAtTheTimeOutQualifiesTheSideThatConcededOne) {
    Start(3);
    // Six characters: three a side, in registry order.
    ASSERT_EQ(Side(0).size(), 3u);
    ASSERT_EQ(Side(1).size(), 3u);
    Score(0);
    Score(0);
    Score(1);
    EXPECT_EQ(finishes_, 0);  // goals before the time-out decide nothing yet
    ASSERT_TRUE(RunUntil([&] { return finishes_ > 0; }, 4));
    EXPECT_FALSE(level_->IsSuddenDeath());
    EXPECT_EQ(level_->FinishCharacters(), Side(1));
    const std::vector<ICharacter*> right = Side(1);
    const bool playerRight = std::count(right.begin(), right.end(), level_->Player()) == 1;
    EXPECT_EQ(level_->IsPlayerWin(), playerRight);
}

TEST_F(FootballFlowTest, ADrawGoesToSuddenDeathAndOnlyTheFirstGoalEndsIt) {
    Start(2);
    ASSERT_TRUE(RunUntil([&] { return level_->IsSuddenDeath(); }, 4));
    RunFor(0.5f);
    EXPECT_EQ(finishes_, 0);
    EXPECT_EQ(level_->LevelUI->LostPlayerText ? level_->LevelUI->LostPlayerText->text : std::string(),
              Kerfuzz::Localization::LocalizationWrapper::GetLoc("Game.Condition.SuddenDeath"));

    Score(1);
    EXPECT_EQ(finishes_, 1);
    EXPECT_EQ(level_->FinishCharacters(), Side(0));
    // A later goal, even one that would level the score, changes nothing.
    Score(0);
    Score(0);
    EXPECT_EQ(finishes_, 1);
    EXPECT_EQ(level_->FinishCharacters(), Side(0));
}

}  // namespace

namespace {

// Each side takes no more characters than it has places: left = min(n / 2, left places), right =
// min(n - left, right places); whoever is left over sits the match out.
class FootballSidesTest : public FootballFlowTest, public ::testing::WithParamInterface<std::array<int, 4>> {};

TEST_P(FootballSidesTest, EachSideFillsOnlyItsOwnPlaces) {
    const auto [leftPlaces, rightPlaces, left, right] = GetParam();
    Play("football_pitch", "Level_FootballPitch", "RaceDevArena.json", [&](nlohmann::json& scene) {
        LevelPlay::EditComponent(scene, "FootballLevelController", [&](nlohmann::json& c) {
            c["StartPositionsLeft"].erase(c["StartPositionsLeft"].begin() + leftPlaces, c["StartPositionsLeft"].end());
            c["StartPositionsRight"].erase(c["StartPositionsRight"].begin() + rightPlaces, c["StartPositionsRight"].end());
        });
    });
    level_ = LevelPlay::FindOne<FootballLevelController>();
    ASSERT_NE(level_, nullptr);
    EXPECT_EQ(Side(0).size(), static_cast<size_t>(left));
    EXPECT_EQ(Side(1).size(), static_cast<size_t>(right));
    for (int s = 0; s < 2; ++s)
        for (ICharacter* c : Side(s)) EXPECT_TRUE(c->gameObject().activeInHierarchy());
}

// Six characters: {left places, right places, left side, right side}.
INSTANTIATE_TEST_SUITE_P(Places, FootballSidesTest,
                         ::testing::Values(std::array<int, 4>{36, 36, 3, 3}, std::array<int, 4>{2, 10, 2, 4},
                                           std::array<int, 4>{10, 1, 3, 1}));

}  // namespace
