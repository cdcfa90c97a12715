/*
 * Checks how a sound source turns its settings and position into a volume and a left-right
 * balance, and when it counts as playing. The pure calculation is tested from a table, while the
 * other tests put a source on an object and move time on by running engine frames. No audio device
 * is needed, since levels and playing time are worked out without one. Clips are short generated
 * tones or names resolved through the clip cache. Engine state and that cache are shared by the
 * whole process, so they are cleared after each fixture test.
 */
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/routines/Routines.h"
#include "engine/core/Runtime.h"

namespace {

using Engine::AudioRolloffMode;
using Engine::AudioSource;

std::shared_ptr<Engine::AudioClip> Tone(const char* name, float seconds) {
    // At 8000 samples a second, the half-second clip used below has 4000 samples.
    std::vector<float> samples(static_cast<size_t>(seconds * 8000));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(static_cast<float>(i) * 0.3f);
    return Engine::AudioClip::FromSamples(name, samples, 8000);
}

class AudioSourceTest : public ::testing::Test {
protected:
    // Clips registered by name would otherwise still be found by later tests.
    void TearDown() override {
        Engine::ResetRuntime();
        Engine::AudioClip::ClearCache();
    }
    AudioSource& MakeSource(float clipSeconds) {
        auto& source = Engine::GameObject::Create("speaker").AddComponent<AudioSource>();
        source.SetClip(Tone("tone", clipSeconds));
        return source;
    }
};

// One row of the table: where the source is and how it fades, then the gain and pan expected for
// it.
struct SpatialCase {
    const char* what;
    glm::vec3 position;
    float blend;
    AudioRolloffMode mode;
    float gain;
    float pan;
};

// Logarithmic fading is the minimum distance over the distance, held at the maximum: 2 / 8 = 0.25,
// and 2 / 20 = 0.1 from there on. Linear fading at 11 is (20 - 11) / (20 - 2) = 0.5. The blend
// mixes the flat and positional results: half of 1 plus half of 0.25 is 0.625, and the pan is
// halved to -0.5.
TEST(AudioSpatialize, AttenuationAndPanFollowDistanceSideAndBlend) {
    // Listener at the origin with +X as its right; min distance 2, max distance 20.
    const std::vector<SpatialCase> cases = {
        {"inside the minimum distance", {0, 0, 1}, 1, AudioRolloffMode::Logarithmic, 1.0f, 0.0f},
        {"log at four times the minimum", {0, 0, 8}, 1, AudioRolloffMode::Logarithmic, 0.25f, 0.0f},
        {"log stops fading at the maximum", {0, 0, 80}, 1, AudioRolloffMode::Logarithmic, 0.1f, 0.0f},
        {"linear half way", {0, 0, 11}, 1, AudioRolloffMode::Linear, 0.5f, 0.0f},
        {"linear silent past the maximum", {0, 0, 30}, 1, AudioRolloffMode::Linear, 0.0f, 0.0f},
        {"hard right", {8, 0, 0}, 1, AudioRolloffMode::Logarithmic, 0.25f, 1.0f},
        {"hard left", {-8, 0, 0}, 1, AudioRolloffMode::Logarithmic, 0.25f, -1.0f},
        {"flat ignores position", {-8, 0, 0}, 0, AudioRolloffMode::Logarithmic, 1.0f, 0.0f},
        {"half positional", {-8, 0, 0}, 0.5f, AudioRolloffMode::Logarithmic, 0.625f, -0.5f},
    };
    for (const auto& c : cases) {
        const auto mix = AudioSource::Spatialize(c.position, {0, 0, 0}, {1, 0, 0}, c.blend, 2, 20, c.mode);
        EXPECT_NEAR(mix.gain, c.gain, 1e-4f) << c.what;
        EXPECT_NEAR(mix.pan, c.pan, 1e-4f) << c.what;
    }
}

TEST_F(AudioSourceTest, PlayingLastsTheClipLengthDividedByPitchUnlessLooping) {
    struct Case {
        float pitch;
        bool loop;
        float playingAt;  // seconds after Play still playing
        float stoppedAt;  // seconds after Play no longer playing (negative: never)
    };
    // The clip lasts 0.5 s, or 0.25 s at pitch 2, so each pair of times lies just before and just
    // after the end. The looping source is checked after six clip lengths.
    for (const Case c : {Case{1, false, 0.45f, 0.55f}, Case{2, false, 0.2f, 0.3f}, Case{1, true, 3.0f, -1}}) {
        AudioSource& source = MakeSource(0.5f);
        source.SetPitch(c.pitch);
        source.SetLoop(c.loop);
        const float t0 = Engine::Time::unscaledTime();
        source.Play();
        EXPECT_TRUE(source.isPlaying());
        // Steps of 0.01 s are finer than the gap between the two times, and 1000 of them cover ten
        // seconds, more than any case needs.
        Engine::Loop::RunUntil([&] { return Engine::Time::unscaledTime() - t0 >= c.playingAt; }, 1000, 0.01f);
        EXPECT_TRUE(source.isPlaying()) << "pitch " << c.pitch;
        if (c.stoppedAt > 0) {
            Engine::Loop::RunUntil([&] { return Engine::Time::unscaledTime() - t0 >= c.stoppedAt; }, 1000, 0.01f);
            EXPECT_FALSE(source.isPlaying()) << "pitch " << c.pitch;
        }
        // For the looping source this is the only way its playback ends.
        source.Stop();
        EXPECT_FALSE(source.isPlaying());
    }
}

TEST_F(AudioSourceTest, SwitchingTheObjectOffStopsAndADisabledSourceRefusesToPlay) {
    AudioSource& source = MakeSource(1);
    source.Play();
    // Switching the object off stops the sound at once, with no frame run in between.
    source.gameObject().SetActive(false);
    EXPECT_FALSE(source.isPlaying());

    Engine::ScopedLogCapture log;
    source.Play();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Warning, "disabled audio source"));
}

TEST_F(AudioSourceTest, RefreshFollowsTheActiveListenerAndTheMovingSource) {
    Engine::Audio::Install({.driver = "none-such-driver"});  // no device: levels are still computed
    auto& ears = Engine::GameObject::Create("camera").AddComponent<Engine::AudioListener>();
    AudioSource& source = MakeSource(1);
    source.SetSpatialBlend(1);
    source.SetMinDistance(1);
    source.SetVolume(0.5f);
    source.transform().SetPosition({0, 0, 4});
    source.Play();
    // No frame has run yet, so Play itself must work out the levels: volume 0.5 times 1 / 4 for
    // the distance is 0.125.
    EXPECT_NEAR(source.currentMix().gain, 0.125f, 1e-4f);

    source.transform().SetPosition({2, 0, 0});
    // Moving the source takes effect on the next frame. At distance 2 the gain is 0.5 times 1 / 2
    // = 0.25, and the source is fully to the right.
    Engine::Loop::RunFrame(1.0f / 60);
    EXPECT_NEAR(source.currentMix().gain, 0.25f, 1e-4f);
    EXPECT_NEAR(source.currentMix().pan, 1.0f, 1e-4f);

    // The listener turned round: the source is now on its left.
    ears.transform().SetEulerAngles({0, 180, 0});
    Engine::Loop::RunFrame(1.0f / 60);
    EXPECT_NEAR(source.currentMix().pan, -1.0f, 1e-4f);
    Engine::Audio::Shutdown();
}

TEST_F(AudioSourceTest, SceneDataSetsTheFieldsAndStartsAPlayOnAwakeSource) {
    // Registering the tone lets the scene data find "theme" by name without a sound file.
    Engine::AudioClip::Register(Tone("theme", 2));
    Engine::SceneManager::RegisterSceneData("AudioScene", nlohmann::json::parse(R"({"objects":[
        {"name":"music","components":[{"type":"AudioSource","clip":"theme","volume":0.4,"loop":true,
          "playOnAwake":true,"spatialBlend":0.5,"rolloffMode":1,"maxDistance":30}]}]})"));
    Engine::Scene* scene = Engine::SceneManager::LoadScene("AudioScene");
    ASSERT_NE(scene, nullptr);
    auto* source = scene->Find("music")->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->clip()->name(), "theme");
    EXPECT_FLOAT_EQ(source->volume(), 0.4f);
    EXPECT_TRUE(source->loop());
    EXPECT_FLOAT_EQ(source->spatialBlend(), 0.5f);
    EXPECT_EQ(source->rolloffMode(), AudioRolloffMode::Linear);
    EXPECT_FLOAT_EQ(source->maxDistance(), 30);
    // The source is already playing when LoadScene returns, before any frame.
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, AClipNameThatIsAPathIsRefused) {
    Engine::ScopedLogCapture log;
    // A name containing a folder separator gives no clip and one error, whether it climbs out of
    // the sounds folder or goes into a subfolder.
    EXPECT_EQ(Engine::AudioClip::Load("../secret"), nullptr);
    EXPECT_EQ(Engine::AudioClip::Load("a/b"), nullptr);
    EXPECT_EQ(log->CountLevel(Engine::LogLevel::Error), 2);
}

TEST_F(AudioSourceTest, AMissingClipFileIsOneErrorAndPlaysNothing) {
    // The clips folder is a setting for the whole process, so it is set back at the end of the
    // test.
    Engine::Audio::SetClipsRoot("/nonexistent-folder");
    AudioSource& source = Engine::GameObject::Create("speaker").AddComponent<AudioSource>();
    source.SetClip(Engine::AudioClip::Load("ghost"));
    // The capture begins after Load, so the one error must come from playing. The second Play
    // stays quiet, which keeps a sound triggered repeatedly from flooding the log.
    Engine::ScopedLogCapture log;
    source.Play();
    source.Play();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "ghost.wav"), 1);
    Engine::Audio::SetClipsRoot("sounds");
}

}  // namespace
