// The level roulette in the real loading scene while a session's first level loads: the strip moves
// and wraps with new pictures, the preview changes every two seconds, and once the level stands the
// window fades out a single time and hides.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Composition.h"
#include "core/Configs.h"
#include "core/GameManager.h"
#include "core/LevelConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/PreferencesStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/RouletteWindow.h"

namespace {

using Kerfuzz::UI::RouletteWindow;

TEST(RouletteFlowTest, TheStripWrapsThePreviewChangesEveryTwoSecondsAndTheEndFadeRunsOnce) {
    Kerfuzz::App::ResetEngine();
    Kerfuzz::Configs::SetUrlTimeServers("http://127.0.0.1:1/a", "http://127.0.0.1:1/b");
    const auto dir = std::filesystem::temp_directory_path() / ("kerfuzz_roulette_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    Kerfuzz::App::Composition::Options o;
    o.dataDir = dir.string();
    o.assetsDir = KERFUZZ_ASSETS_DIR;
    auto game = std::make_unique<Kerfuzz::App::Composition>(o);
    ASSERT_TRUE(game->LoadMainScene());
    auto& gm = game->Get<Kerfuzz::Game::GameManager>();
    gm.StartSession();

    RouletteWindow* roulette = nullptr;
    for (int i = 0; i < 30 && !roulette; ++i) {
        Engine::Loop::RunFrame(1.0f / 60);
        if (auto* scene = Engine::SceneManager::GetSceneByName("LoadingScene"))
            if (auto* go = scene->Find("LoadingCanvas/RouletteWindow"); go && go->activeInHierarchy())
                roulette = go->GetComponent<RouletteWindow>();
    }
    ASSERT_NE(roulette, nullptr);
    ASSERT_FALSE(roulette->MoveImeges.empty());
    auto* cell = roulette->MoveImeges.front();
    const float span = roulette->StartPos->anchoredPosition.x - roulette->EndPos->anchoredPosition.x;

    const double t0 = Engine::Time::unscaledTimeAsDouble();
    float lastX = cell->Rect().anchoredPosition.x;
    int wraps = 0;
    // The strip walks the level list: each cell that wraps takes the preview of the level after the
    // one handed out before it.
    const auto& levels = game->Get<Kerfuzz::Level::LevelConfig>().CommonLevelInfos;
    size_t handedOut = levels.size();  // none seen yet
    std::vector<float> cellX;
    for (auto* c : roulette->MoveImeges) cellX.push_back(c->Rect().anchoredPosition.x);
    int wrongPictures = 0;
    std::vector<double> changedAt;
    while (Engine::Time::unscaledTimeAsDouble() - t0 < 5.0) {
        const int before = roulette->PreviewChanges();
        Engine::Loop::RunFrame(1.0f / 60);
        if (roulette->PreviewChanges() != before) changedAt.push_back(Engine::Time::unscaledTimeAsDouble() - t0);
        for (size_t k = 0; k < roulette->MoveImeges.size(); ++k) {
            auto* c = roulette->MoveImeges[k];
            const float cx = c->Rect().anchoredPosition.x;
            if (cx > cellX[k]) {
                const std::string& picture = c->Icon->sprite.name;
                if (handedOut < levels.size()) {
                    handedOut = (handedOut + 1) % levels.size();
                    wrongPictures += picture != levels[handedOut].Preview;
                } else {
                    // Start counting at a picture only one level uses (levels may share a preview).
                    int uses = 0;
                    for (size_t i = 0; i < levels.size(); ++i)
                        if (levels[i].Preview == picture) uses += 1, handedOut = i;
                    if (uses != 1) handedOut = levels.size();
                }
            }
            cellX[k] = cx;
        }
        const float x = cell->Rect().anchoredPosition.x;
        if (x > lastX) {
            ++wraps;
            EXPECT_NEAR(x - lastX, span - roulette->Speed, 0.01f);
        } else {
            EXPECT_FLOAT_EQ(lastX - x, roulette->Speed);  // per frame, tied to the frame rate
        }
        lastX = x;
    }
    EXPECT_GE(wraps, 2);
    EXPECT_EQ(wrongPictures, 0);
    // After the grow-in, a new picture every two seconds.
    ASSERT_EQ(changedAt.size(), 2u);
    EXPECT_NEAR(changedAt[0], roulette->TimeScale + roulette->TimeUpdateImage, 0.05);
    EXPECT_NEAR(changedAt[1] - changedAt[0], roulette->TimeUpdateImage, 0.05);

    // The level stands after the loading scene's seven seconds: one fade, then hidden, all before
    // the loading scene goes half a second later.
    const uint64_t id = roulette->id();
    auto alive = [&] { return Engine::World::Get().IsAlive(id); };
    int closingFrames = 0;
    for (int i = 0; i < 600 && alive() && roulette->gameObject().activeSelf(); ++i) {
        Engine::Loop::RunFrame(1.0f / 60);
        if (alive() && roulette->IsClosing() && roulette->gameObject().activeSelf()) ++closingFrames;
    }
    EXPECT_TRUE(gm.IsLevelLoad());
    ASSERT_TRUE(alive());
    EXPECT_FALSE(roulette->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(roulette->EndImage->color.a, 1.0f);
    // One fade of TimeEnd seconds, not one restarted every frame.
    EXPECT_NEAR(closingFrames, roulette->TimeEnd * 60, 3);
    game.reset();
    Engine::PreferencesStore::Open(":memory:");
    std::filesystem::remove_all(dir);
}

}  // namespace
