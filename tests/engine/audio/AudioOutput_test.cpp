// What reaches the speakers, captured with SDL's disk audio driver (it writes the mixed stream to a file).
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include <unistd.h>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/World.h"

namespace {

class AudioOutputTest : public ::testing::Test {
protected:
    void TearDown() override {
        Engine::World::Get().Clear();
        Engine::Loop::Reset();
    }

    /// Opens the disk device, lets `scene` start its sounds, waits while they play, and returns the
    /// loudest sample written.
    int RecordPeak(const std::function<void()>& scene) {
        const auto file = std::filesystem::temp_directory_path() /
                          ("kerfuzz_audio_" + std::to_string(::getpid()) + ".raw");
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        EXPECT_TRUE(Engine::Audio::Install({.driver = "disk", .bufferSamples = 512}));
        scene();
        // The disk driver writes the stream at the speed it plays; under load its thread runs late,
        // so wait for about 0.4 s of written stream rather than for the clock.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::error_code ec;
        while ((std::filesystem::exists(file, ec) ? std::filesystem::file_size(file, ec) : 0) < 70000 &&
               std::chrono::steady_clock::now() < deadline)
            SDL_Delay(20);
        Engine::Audio::Shutdown();
        Engine::World::Get().Clear();

        std::vector<char> bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        std::filesystem::remove(file);
        EXPECT_GT(bytes.size(), 1000u) << "the disk driver wrote nothing";
        int peak = 0;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            int16_t s;
            std::memcpy(&s, bytes.data() + i, 2);
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        return peak;
    }

    static std::shared_ptr<Engine::AudioClip> Tone() {
        std::vector<float> samples(44100 / 5);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) / 44100.0f);
        return Engine::AudioClip::FromSamples("tone", samples, 44100);
    }

    Engine::AudioSource& Speaker(glm::vec3 at, float blend) {
        auto& source = Engine::GameObject::Create("speaker").AddComponent<Engine::AudioSource>();
        source.SetClip(clip_);
        source.SetSpatialBlend(blend);
        source.SetMinDistance(1);
        source.SetMaxDistance(100);
        source.transform().SetPosition(at);
        return source;
    }

    std::shared_ptr<Engine::AudioClip> clip_ = Tone();
};

TEST_F(AudioOutputTest, APlayedSoundIsHeardAndSilenceIsSilent) {
    const int quiet = RecordPeak([] {});
    const int played = RecordPeak([&] { Speaker({0, 0, 0}, 0).Play(); });
    EXPECT_EQ(quiet, 0);
    EXPECT_GT(played, 8000);  // a half-scale tone reaches about 16000
}

TEST_F(AudioOutputTest, APositionalSoundFarFromTheListenerIsQuieterThanNearIt) {
    auto withListener = [&](glm::vec3 at) {
        return RecordPeak([&, at] {
            Engine::GameObject::Create("camera").AddComponent<Engine::AudioListener>();
            Speaker(at, 1).Play();
        });
    };
    const int near = withListener({0, 0, 1});
    const int far = withListener({0, 0, 30});
    EXPECT_GT(near, 8000);
    EXPECT_GT(far, 0);
    EXPECT_LT(far, near / 10);
}

}  // namespace
