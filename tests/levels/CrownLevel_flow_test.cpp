// Crown tag through the real game flow, physics and navigation: the shipped crown castle with a short
// clock, six characters (the player stands still, the bots chase and roam), played to the time-out.
#include <map>
#include <set>
#include <vector>

#include "characters/BotController.h"
#include "characters/CharacterMovement.h"
#include "characters/CharactersManager.h"
#include "characters/ICharacter.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMesh.h"
#include "engine/core/World.h"
#include "levels/crown/CrownSolo.h"
#include "levels/crown/CrownSoloLevelController.h"
#include "levels/LevelPlayFixture.h"

namespace {

using Kerfuzz::Character::ICharacter;
using Kerfuzz::Level::CrownSoloLevelController;

int CountCrowns() {
    int n = 0;
    for (Engine::GameObject* go : Engine::World::Get().AllObjects())
        if (!go->IsDestroyed() && go->GetComponent<CrownSolo>()) ++n;
    return n;
}

class CrownFlowTest : public LevelPlay::Fixture {
protected:
    /// The crown castle with `gameTime` seconds and, when given, only its first `positions` start positions.
    void Start(int gameTime, int positions = -1) {
        Play("crown_castle", "Level_CrownCastle", "BotDevArena.json", [&](nlohmann::json& scene) {
            LevelPlay::EditComponent(scene, "CrownSoloLevelController", [&](nlohmann::json& c) {
                c["gameTime"] = gameTime;
                auto& list = c["startPositions"];
                if (positions >= 0) list.erase(list.begin() + positions, list.end());
            });
        });
        level_ = LevelPlay::FindOne<CrownSoloLevelController>();
        ASSERT_NE(level_, nullptr);
        levelObject_ = level_->gameObject().id();
        ASSERT_EQ(level_->crowns.size(), 3u);
    }

    void OnFinish() override {
        ownersAtEnd_.clear();
        for (CrownSolo* crown : level_->LiveCrowns())
            if (crown->Owner()) ownersAtEnd_.insert(crown->Owner());
    }
    /// Notes every change of a crown's wearer while the level runs, with its time.
    void AfterFrame() override {
        // The level may have unloaded in the frame just run.
        if (!level_ || !Engine::World::Get().IsAlive(levelObject_)) return;
        if (level_->state() != Kerfuzz::Level::BaseLevelController::State::Running) return;
        for (CrownSolo* crown : level_->LiveCrowns()) {
            ICharacter*& last = owner_[crown];
            if (crown->Owner() != last) {
                if (last) changes_[crown].push_back(Engine::Time::timeAsDouble());
                last = crown->Owner();
            }
        }
    }

    CrownSoloLevelController* level_ = nullptr;
    uint64_t levelObject_ = 0;
    std::map<CrownSolo*, ICharacter*> owner_;
    std::map<CrownSolo*, std::vector<double>> changes_;
    std::set<ICharacter*> ownersAtEnd_;
};

TEST_F(CrownFlowTest, TheWearersAtTheTimeOutFinishAndNoCrownChangesWithinItsCoolDown) {
    Start(12);
    ASSERT_TRUE(RunUntil([&] { return finishes_ > 0; }, 14));
    EXPECT_EQ(level_->SecondsLeft(), 0);

    // Exactly the three wearers, each once, are the finishers; the player only if wearing one.
    const auto& finishers = level_->FinishCharacters();
    EXPECT_EQ(std::set<ICharacter*>(finishers.begin(), finishers.end()), ownersAtEnd_);
    EXPECT_EQ(finishers.size(), 3u);
    EXPECT_EQ(level_->IsPlayerWin(), ownersAtEnd_.count(level_->Player()) == 1);

    // The bots did play tag, and no crown changed hands twice within its cool-down.
    size_t total = 0;
    for (const auto& [crown, times] : changes_) {
        total += times.size();
        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_GE(times[i] - times[i - 1], CrownSolo::kCoolDown - 1e-3) << crown->gameObject().name();
    }
    EXPECT_GT(total, 0u);

    // Nothing changes hands after the end; the crowns go with the level.
    const std::set<ICharacter*> ended = ownersAtEnd_;
    RunFor(1.5f);
    for (CrownSolo* crown : level_->LiveCrowns()) EXPECT_TRUE(ended.count(crown->Owner())) << crown->gameObject().name();
    EXPECT_EQ(finishes_, 1);
    ASSERT_TRUE(RunUntil([&] { return !LevelPlay::FindOne<CrownSoloLevelController>(); }, 20));
    level_ = nullptr;
    RunFor(0.1f);
    EXPECT_EQ(CountCrowns(), 0);
}

TEST_F(CrownFlowTest, TheGeneratedArenaHoldsWhatTheLevelNeeds) {
    Start(5);
    EXPECT_GE(level_->startPositions.size(), 60u);
    for (CrownSolo* crown : level_->LiveCrowns()) {
        EXPECT_GE(crown->wayPoints.size(), 4u);
        EXPECT_NE(crown->changeOwnerFx, nullptr);
    }
    // Every start place stands on the arena's walkable floor.
    for (const auto& p : level_->startPositions) {
        Engine::NavMeshHit hit;
        EXPECT_TRUE(Engine::NavMesh::SamplePosition(p.Position(), hit, 0.5f));
    }
}

TEST_F(CrownFlowTest, BotWearersRunFromAChaserAlongTheWayPoints) {
    Start(30);
    // A bot wearer and a crownless bot put right beside it, in the way to the wearer's way point.
    CrownSolo* crown = nullptr;
    for (CrownSolo* c : level_->LiveCrowns())
        if (c->Owner() && c->Owner() != level_->Player() && !crown) crown = c;
    ASSERT_NE(crown, nullptr);
    ICharacter* chaser = nullptr;
    for (const auto& e : game_->Get<Kerfuzz::Character::CharactersManager>().GetActiveCharacters())
        if (!e->IsPlayer && !e->Char->gameObject().GetComponentInChildren<CrownSolo>(true)) chaser = e->Char;
    ASSERT_NE(chaser, nullptr);
    ICharacter* wearer = crown->Owner();
    RunFor(0.5f);
    const glm::vec3 at = wearer->gameObject().transform().position();
    // Nobody else near: the other crownless bots leave, the player waits at the start place farthest off.
    for (const auto& e : game_->Get<Kerfuzz::Character::CharactersManager>().GetActiveCharacters())
        if (!e->IsPlayer && e->Char != chaser && !e->Char->gameObject().GetComponentInChildren<CrownSolo>(true))
            e->Char->SetActive(false);
    glm::vec3 far = at;
    for (const auto& p : level_->startPositions)
        if (glm::length(p.Position() - at) > glm::length(far - at)) far = p.Position();
    level_->Player()->SetPosition(far);
    auto* bot = wearer->gameObject().GetComponent<Kerfuzz::Character::BotController>();
    ASSERT_NE(bot, nullptr);
    glm::vec3 ahead = bot->Destination() - at;
    ahead.y = 0.0f;
    ASSERT_GT(glm::length(ahead), 0.5f);
    ahead = glm::normalize(ahead);
    chaser->SetPosition(at + ahead * 4.0f);
    RunFor(2.0f / 60);
    // It heads for a way point that does not lead past the chaser, and runs away from it.
    const int wp = crown->CurWayPointNum();
    ASSERT_GE(wp, 0);
    const glm::vec3 to = crown->wayPoints[static_cast<size_t>(wp)].Position() - at;
    EXPECT_LE(glm::dot(glm::normalize(glm::vec3(to.x, 0, to.z)), ahead), 0.3f);
    EXPECT_LT(glm::length(bot->Destination() - crown->wayPoints[static_cast<size_t>(wp)].Position()), 5.0f);
    // Turning round from a run at the chaser takes a while: no dive lunges it away any more.
    RunFor(3.0f);
    const glm::vec3 moved = wearer->gameObject().transform().position() - at;
    EXPECT_LT(glm::dot(moved, ahead), -1.0f) << "runs away from the chaser";
}

TEST_F(CrownFlowTest, CrownsBeyondThePlacedCharactersStayUnownedAndOff) {
    Start(3, 2);  // six characters, two start positions, three crowns
    std::vector<CrownSolo*> crowns = level_->LiveCrowns();
    ASSERT_EQ(crowns.size(), 3u);
    EXPECT_NE(crowns[0]->Owner(), nullptr);
    EXPECT_NE(crowns[1]->Owner(), nullptr);
    EXPECT_EQ(crowns[2]->Owner(), nullptr);
    EXPECT_FALSE(crowns[2]->gameObject().activeSelf());
    ASSERT_TRUE(RunUntil([&] { return finishes_ > 0; }, 5));
    // The unowned crown adds no one (and no null) to the finishers.
    const auto& finishers = level_->FinishCharacters();
    EXPECT_EQ(finishers.size(), 2u);
    for (ICharacter* c : finishers) EXPECT_NE(c, nullptr);
}

}  // namespace

namespace {

// Bots play tag for a while, stuns, tumbles and falls included, and get back on their feet.
class CrownBotsFooting : public CrownFlowTest {
protected:
    void AfterFrame() override {
        CrownFlowTest::AfterFrame();
        if (!level_ || !Engine::World::Get().IsAlive(levelObject_)) return;
        if (level_->state() != Kerfuzz::Level::BaseLevelController::State::Running) return;
        for (const auto& e : game_->Get<Kerfuzz::Character::CharactersManager>().GetActiveCharacters()) {
            if (e->IsPlayer || !e->Char->gameObject().activeInHierarchy()) continue;
            auto* m = e->Char->gameObject().GetComponent<Kerfuzz::Character::CharacterMovement>();
            if (!m) continue;
            ++botFrames_;
            if (!m->IsStanding()) ++lying_;
            // On the ground below the arena's top: inside the floor.
            if (m->IsGrounded() && e->Char->gameObject().transform().position().y < -0.5f) ++buried_;
        }
    }
    long botFrames_ = 0, lying_ = 0, buried_ = 0;
};

TEST_F(CrownBotsFooting, BotsMostlyStayOnTheirFeetWhileChasingAndFleeing) {
    Start(30);
    RunFor(15.0f);
    ASSERT_GT(botFrames_, 0);
    const double lying = double(lying_) / double(botFrames_);
    // A bot that fell off used to come back upside down, half inside the floor, and stay trapped
    // there on its back, hopping after its agent on the floor above; bots whose agent drifted while
    // they were in the air dived and lay flat. Together they kept bots off their feet half the time.
    EXPECT_LT(double(buried_) / double(botFrames_), 0.01) << "share of bot-frames spent inside the floor";
    EXPECT_LT(lying, 0.2) << "share of bot-frames spent off their feet";
    // They did play tag meanwhile.
    size_t changes = 0;
    for (const auto& [crown, times] : changes_) changes += times.size();
    EXPECT_GT(changes, 0u);
}

}  // namespace
