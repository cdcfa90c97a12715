/*
 * Checks how sound requests become pooled voices, and how music requests, fades and the settings
 * switches act on the one music source. The fixture prepares scenes, clips and settings first; a
 * test may then change the settings before Start builds the container and fills the pointers the
 * tests work through. Requests go straight to the manager where the returned voice matters, or
 * over the event bus as the game's events. Tests run the loop in fixed frames to let clips play
 * out and fades finish. The last test leaves the fixture aside and loads the shipped configuration
 * with its generated clips.
 */
#include "presentation/SoundsManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/io/AssetDatabase.h"
#include "engine/io/PreferencesStore.h"
#include "engine/routines/Routines.h"
#include "progression/SaveManager.h"
#include "progression/SettingManager.h"

namespace {

using Engine::AudioSource;
using Kerfuzz::Setting::SettingManager;
using Clip = std::shared_ptr<Engine::AudioClip>;

constexpr float kFrame = 1.0f / 60.0f;

// Makes a clip of constant level at 8000 samples a second, so 0.5 seconds is 4000 samples. It is
// also registered in the clip cache, which TearDown empties so the same names can be made again.
Clip MakeClip(const std::string& name, float seconds) {
    auto clip = Engine::AudioClip::FromSamples(name, std::vector<float>(static_cast<size_t>(seconds * 8000), 0.1f), 8000);
    Engine::AudioClip::Register(clip);
    return clip;
}

SoundsManager::SoundsList List(std::string name, std::vector<Clip> clips, int maxConcurrent, bool interruptable) {
    return {std::move(name), std::move(clips), maxConcurrent, interruptable};
}

// SetUp does not build the container, which leaves room for a test to replace settings_->Sounds.
// Until Start runs, sounds_, bus_ and switches_ are null.
class SoundsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An in-memory store keeps the sound and music switches of one test from reaching the next
        // or the disk.
        Engine::PreferencesStore::Open(":memory:");
        Engine::SceneManager::SetAssetsRoot(KERFUZZ_ASSETS_DIR);
        // The menu scene carries the looping source the music plays on, and an object for a sound
        // to follow. The level scene has neither.
        Engine::SceneManager::RegisterSceneData("Menu", nlohmann::json::parse(R"({"objects":[
            {"name":"music","components":[{"type":"AudioSource","loop":true}]},
            {"name":"hero"}]})"));
        Engine::SceneManager::RegisterSceneData("Level", nlohmann::json::parse(R"({"objects":[{"name":"floor"}]})"));
        menu_ = Engine::SceneManager::LoadScene("Menu");
        Engine::SceneManager::SetActiveScene(menu_);

        step_ = {MakeClip("step_01", 0.5f), MakeClip("step_02", 0.5f), MakeClip("step_03", 0.5f)};
        // Four seconds is longer than the longest fixed wait in a music test, 1.7 seconds, so a
        // play position read back has not wrapped round the loop.
        menuTrack_ = MakeClip("music_menu", 4);
        gameTrack_ = MakeClip("music_gameplay", 4);
        settings_ = std::make_shared<SoundsManager::Settings>();
        settings_->Musics = {List("menu", {menuTrack_}, 1, true), List("gameplay", {gameTrack_}, 1, true)};
        settings_->MusicDefaultVolume = 0.5f;
        // The template has nothing but a name here; voices take the first part of their object
        // name from it.
        settings_->SoundsPrefab = Engine::Prefab{"SoundsPrefab", nullptr};
        // The lists "step" and "step_02" share one clip object. Pools are looked up by clip name,
        // not by list name.
        settings_->Sounds = {List("step", step_, 2, false), List("step_02", {step_[1]}, 2, false),
                             List("tap", {MakeClip("tap_01", 0.5f)}, 2, true)};
    }

    // Call it once the settings are final. Everything is bound before Build, and the three
    // services are resolved afterwards as raw pointers owned by the container.
    void Start() {
        container_ = std::make_unique<Engine::Container>();
        container_->BindSingle<EventManager>();
        container_->BindSingle<Kerfuzz::Save::SaveManager>();
        container_->BindSingle<SettingManager>();
        container_->BindInstance<SoundsManager::Settings>(settings_);
        container_->BindSingle<SoundsManager>();
        container_->Build();
        sounds_ = &container_->Resolve<SoundsManager>();
        bus_ = &container_->Resolve<EventManager>();
        switches_ = &container_->Resolve<SettingManager>();
    }

    // Scenes, objects, routines and dispatcher entries are cleared while the container still holds
    // the services they may refer to. The raw pointers are valid until the container goes; the
    // next Start fills them again. It also runs in the middle of a test, so it must leave a state
    // that SetUp can build on.
    void TearDown() override {
        Engine::SceneManager::Reset();
        Engine::World::Get().Clear();
        Engine::Routines::Clear();
        Engine::UpdateDispatcher::Clear();
        Engine::Loop::Reset();
        Engine::Time::Reset();
        container_.reset();
        Engine::AudioClip::ClearCache();
        Engine::PreferencesStore::Instance().DeleteAll();
    }

    void RunFor(float seconds) {
        const float end = Engine::Time::time() + seconds;
        // Adding up 1/60 in floats can end just short of the target, and the small margin avoids
        // running one frame too many. A wait of 0.6 seconds is 36 frames.
        Engine::Loop::RunUntil([&] { return Engine::Time::time() >= end - 1e-4f; }, 100000, kFrame);
    }
    AudioSource* Music() { return sounds_->MusicSource(); }
    // The event returns no voice, so tests that use this find theirs through Pools().
    void Play(const char* name, Engine::GameObject* follow = nullptr, bool priority = false, bool keep = false) {
        bus_->Send(Game_PlaySound{std::string(name), follow, priority, keep});
    }

    Engine::Scene* menu_ = nullptr;
    std::vector<Clip> step_;
    Clip menuTrack_, gameTrack_;
    std::shared_ptr<SoundsManager::Settings> settings_;
    std::unique_ptr<Engine::Container> container_;
    SoundsManager* sounds_ = nullptr;
    EventManager* bus_ = nullptr;
    SettingManager* switches_ = nullptr;
};

TEST_F(SoundsManagerTest, ABusyVoiceIsCutOffOnlyWhenInterruptableAndPriorityGetsAnExtraVoice) {
    struct Case {
        const char* what;
        bool interruptable;
        bool priority;
        bool thirdPlays;
        // Compared only when the third request plays; for a dropped request it has no meaning.
        bool thirdReusesFirst;
    };
    const std::vector<Case> cases = {
        {"dropped when every voice is busy", false, false, false, false},
        {"cuts off the oldest voice", true, false, true, true},
        {"priority gets a voice of its own", false, true, true, false},
    };
    for (const auto& c : cases) {
        // The test framework has already run SetUp for the first case and will run TearDown after
        // the last, so only the changes between cases are made by hand.
        if (&c != &cases.front()) {
            TearDown();
            SetUp();
        }
        // A list of one clip sends all three requests to the same pool, whose limit of 2 is
        // reached by the second.
        settings_->Sounds = {List("step", {step_[0]}, 2, c.interruptable)};
        Start();
        AudioSource* first = sounds_->PlaySound("step");
        AudioSource* second = sounds_->PlaySound("step");
        AudioSource* third = sounds_->PlaySound("step", nullptr, c.priority);
        ASSERT_TRUE(first && second) << c.what;
        EXPECT_NE(first, second) << c.what;
        EXPECT_EQ(third != nullptr, c.thirdPlays) << c.what;
        // The extra voice is expected to be destroyed after its clip, so its id is kept: the
        // pointer could not be read by then.
        const uint64_t thirdId = third ? third->id() : 0;
        if (third) {
            EXPECT_EQ(third == first, c.thirdReusesFirst) << c.what;
            EXPECT_TRUE(third->isPlaying()) << c.what;
        }
        // This holds for the priority case as well, since its extra voice stays outside the pool.
        EXPECT_EQ(sounds_->Pools().at("step_01").source.size(), 2u) << c.what << ": the pool never grows past its limit";

        // When the clip has played out the voices are released and serve again; the extra one is gone.
        RunFor(0.6f);
        // Pooled voices are disabled, not destroyed, so this pointer can still be read after the
        // clip has ended.
        EXPECT_FALSE(first->enabled()) << c.what;
        if (c.priority) {
            EXPECT_FALSE(Engine::World::Get().IsAlive(thirdId)) << c.what;
        }
        EXPECT_NE(sounds_->PlaySound("step"), nullptr) << c.what;
    }
}

TEST_F(SoundsManagerTest, PooledVoicesAreNamedAfterTheTemplateAndTheirClip) {
    Start();
    AudioSource* voice = sounds_->PlaySound("tap");
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->gameObject().name(), "SoundsPrefab tap_01");
    EXPECT_EQ(voice->clip()->name(), "tap_01");
    EXPECT_TRUE(voice->isPlaying());
}

TEST_F(SoundsManagerTest, NumberedNamesPickTheirClipAndUnknownNamesAreLogged) {
    struct Case {
        const char* request;
        const char* clip;  // null: nothing plays
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"step_02", "step_02", nullptr},  // "step_02" is a name of its own and picks the second clip of "step"
        {"step_03", nullptr, "Cant find sound step_03"},  // a number only works on a configured name
        {"steps", nullptr, "Cant find sound steps"},
    };
    Start();
    for (const auto& c : cases) {
        // A new capture for each request keeps a warning from an earlier one from satisfying the
        // check.
        Engine::ScopedLogCapture log;
        AudioSource* voice = sounds_->PlaySound(c.request);
        if (c.clip) {
            ASSERT_NE(voice, nullptr) << c.request;
            EXPECT_EQ(voice->clip()->name(), c.clip) << c.request;
        } else {
            EXPECT_EQ(voice, nullptr) << c.request;
            EXPECT_TRUE(log->Contains(Engine::LogLevel::Warning, c.logged)) << c.request;
        }
    }
    // Without a number every clip of the list comes up.
    std::vector<std::string> heard;
    // Waiting 0.6 seconds outlasts the 0.5-second clips, so a voice is free for each request. If
    // picks are random and even, a given clip stays unheard in 60 tries with a chance of (2/3)^60,
    // about 3 in 100 billion.
    for (int i = 0; i < 60; ++i) {
        RunFor(0.6f);
        if (AudioSource* v = sounds_->PlaySound("step")) heard.push_back(v->clip()->name());
    }
    for (const auto& clip : step_) EXPECT_NE(std::find(heard.begin(), heard.end(), clip->name()), heard.end()) << clip->name();
}

TEST_F(SoundsManagerTest, AFollowingSoundIsPositionalAndAFlatOneIsDetached) {
    Start();
    Engine::GameObject* hero = menu_->Find("hero");
    // A position away from the origin shows that the voice really sits at the hero and not at its
    // default place.
    hero->transform().SetPosition({5, 0, 2});
    Play("tap", hero);
    AudioSource* positional = sounds_->Pools().at("tap_01").source.at(0).source;
    EXPECT_EQ(positional->transform().parent(), &hero->transform());
    EXPECT_EQ(positional->transform().position(), glm::vec3(5, 0, 2));
    EXPECT_FLOAT_EQ(positional->spatialBlend(), 1);

    // The same voice comes round again for a menu click: flat, and no longer following anyone.
    sounds_->PlaySound("tap");
    // The pool holds two interruptable voices. The hero's sound has the first and the previous
    // request took the second, so with no frame run in between this one cuts off the oldest, the
    // hero's.
    AudioSource* flat = sounds_->PlaySound("tap");
    EXPECT_EQ(flat, positional);
    // Without the detaching, the click would stay tied to the hero and go wherever it goes, or be
    // destroyed with it.
    EXPECT_EQ(flat->transform().parent(), nullptr);
    EXPECT_FLOAT_EQ(flat->spatialBlend(), 0);
}

TEST_F(SoundsManagerTest, AKeptSoundPlaysOnAcrossASceneChangeAndPoolsRebuildAtLevelStart) {
    Start();
    // The last argument asks for the sound to be kept; the next request for the same clip does
    // not, so the two voices differ in that alone.
    Play("tap", nullptr, false, true);
    AudioSource* kept = sounds_->Pools().at("tap_01").source.at(0).source;
    AudioSource* dropped = sounds_->PlaySound("tap");
    // Ids are read now because the dropped voice is gone after the scene change and its pointer
    // must not be used.
    const uint64_t keptId = kept->id(), droppedId = dropped->id();

    Engine::SceneManager::LoadScene("Level");
    Engine::SceneManager::UnloadSceneAsync("Menu");
    // Three frames let the asynchronous unload finish. That is 0.05 seconds, well inside the
    // 0.5-second clip, so the kept voice cannot have ended by itself.
    Engine::Loop::RunFrames(3, kFrame);
    EXPECT_TRUE(Engine::World::Get().IsAlive(keptId));
    EXPECT_TRUE(kept->isPlaying());
    EXPECT_FALSE(Engine::World::Get().IsAlive(droppedId));

    // The next level starts with empty pools; requests make fresh voices.
    bus_->Send(Kerfuzz::Event::StartLevel{});
    // The pool entry itself remains after the rebuild, or at() would throw; only its voices are
    // gone.
    EXPECT_TRUE(sounds_->Pools().at("tap_01").source.empty());
    AudioSource* fresh = sounds_->PlaySound("tap");
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->id(), keptId);
}

// The first sound would end at 0.5 seconds, but the voice is taken again at 0.3 and so has to last
// until 0.8. It is checked at 0.6, when it must still play, and at 0.9, when it must be released.
TEST_F(SoundsManagerTest, AReusedVoiceIsNotCutShortByTheReleaseOfItsEarlierSound) {
    // With a single interruptable voice, the second request has no choice but to reuse the first
    // one's.
    settings_->Sounds = {List("tap", {MakeClip("tap_01", 0.5f)}, 1, true)};
    Start();
    AudioSource* voice = sounds_->PlaySound("tap");
    RunFor(0.3f);
    EXPECT_EQ(sounds_->PlaySound("tap"), voice);
    RunFor(0.3f);  // the first sound's release is due now
    EXPECT_TRUE(voice->enabled());
    EXPECT_TRUE(voice->isPlaying());
    RunFor(0.3f);
    EXPECT_FALSE(voice->enabled());
}

TEST_F(SoundsManagerTest, TheSoundSwitchSilencesEveryRequest) {
    Start();
    switches_->SetIsSoundOn(false);
    EXPECT_EQ(sounds_->PlaySound("tap"), nullptr);
    // Priority gets past a full pool, but not past the switch.
    EXPECT_EQ(sounds_->PlaySound("tap", nullptr, true), nullptr);
    // A refused request does not even create a voice.
    EXPECT_TRUE(sounds_->Pools().at("tap_01").source.empty());
    switches_->SetIsSoundOn(true);
    EXPECT_NE(sounds_->PlaySound("tap"), nullptr);
}

TEST_F(SoundsManagerTest, TheSameMusicTwiceStartsOnceAndStopOrFadeLetItStartAgain) {
    Start();
    bus_->Send(Game_PlayMusic{"menu"});
    ASSERT_NE(Music(), nullptr);
    EXPECT_TRUE(Music()->isPlaying());
    EXPECT_EQ(Music()->clip(), menuTrack_);
    EXPECT_FLOAT_EQ(Music()->volume(), 0.5f);
    RunFor(1);
    bus_->Send(Game_PlayMusic{"menu"});
    // The track had been running for one second; after a restart the position would be close to
    // zero.
    EXPECT_GT(Music()->time(), 0.9f) << "a repeated request must not restart the track";

    bus_->Send(Game_StopMusic{});
    EXPECT_FALSE(Music()->isPlaying());
    EXPECT_FALSE(Music()->enabled());
    bus_->Send(Game_PlayMusic{"menu"});
    EXPECT_TRUE(Music()->isPlaying());

    // At 0.1 seconds per unit of volume, the default 0.5 is gone in 0.05 seconds, so the wait
    // below is ample.
    bus_->Send(Game_FadeMusic{0.1f});
    RunFor(0.5f);
    EXPECT_FALSE(Music()->isPlaying());
    bus_->Send(Game_PlayMusic{"menu"});
    EXPECT_TRUE(Music()->isPlaying());
}

TEST_F(SoundsManagerTest, AFadeDropsOneUnitOfVolumePerFadeTimeThenStopsAndRestoresTheVolume) {
    Start();
    bus_->Send(Game_PlayMusic{"menu"});
    bus_->Send(Game_FadeMusic{0.5f});
    const float start = Engine::Time::time();
    // The limit of 600 frames, 10 seconds, makes a fade that does not end fail the time check
    // instead of hanging.
    Engine::Loop::RunUntil([&] { return !Music()->isPlaying(); }, 600, kFrame);
    // The fade moves in whole frames, so the tolerance is a little over two frames of 1/60.
    EXPECT_NEAR(Engine::Time::time() - start, 0.25f, 0.04f);  // 0.5 volume at 2 units per second
    EXPECT_FALSE(Music()->enabled());
    // The volume has to come back after the stop, or the next track would start silent.
    EXPECT_FLOAT_EQ(Music()->volume(), 0.5f);
    // With the remembered name cleared, a request for the same track is no longer taken for a
    // repeat.
    EXPECT_FALSE(sounds_->LastMusicPlayed().has_value());
}

TEST_F(SoundsManagerTest, NewMusicDuringAFadeOutKeepsPlaying) {
    Start();
    bus_->Send(Game_PlayMusic{"menu"});
    bus_->Send(Game_FadeMusic{1.0f});
    // The fade needs 0.5 seconds to bring the volume from 0.5 to zero, so the new request arrives
    // while it is still running.
    RunFor(0.2f);
    bus_->Send(Game_PlayMusic{"gameplay"});
    // This runs far past the moment the old fade would have stopped the source, so a fade left
    // running would show up in the checks below.
    RunFor(1.5f);
    EXPECT_TRUE(Music()->isPlaying());
    EXPECT_EQ(Music()->clip(), gameTrack_);
    EXPECT_FLOAT_EQ(Music()->volume(), 0.5f);
}

TEST_F(SoundsManagerTest, TheMusicSwitchStopsTheTrackAndTurningItOnPlaysTheLastRequest) {
    Start();
    bus_->Send(Game_PlayMusic{"menu"});
    switches_->SetIsMusicOn(false);
    EXPECT_FALSE(Music()->isPlaying());

    // Requests while off are only remembered...
    bus_->Send(Game_PlayMusic{"gameplay"});
    EXPECT_FALSE(Music()->isPlaying());
    // The remembered name changes although nothing starts, and it is what the switch goes by when
    // music is turned on again.
    EXPECT_EQ(sounds_->LastMusicPlayed(), "gameplay");
    // ...and switching back on plays the one asked for last, not the track the source still holds.
    switches_->SetIsMusicOn(true);
    EXPECT_TRUE(Music()->isPlaying());
    EXPECT_EQ(Music()->clip(), gameTrack_);

    // The same track again from the start.
    RunFor(1);
    switches_->SetIsMusicOn(false);
    switches_->SetIsMusicOn(true);
    // After one second of play, a track that merely resumed would stand near 1, not below 0.1.
    EXPECT_LT(Music()->time(), 0.1f);
}

// Neither SetUp nor TearDown surrounds this test, so it sets both roots itself before loading and
// empties the clip cache at the end.
TEST(SoundsManagerConfig, EveryConfiguredClipIsGeneratedAndEveryGameSoundIsConfigured) {
    Engine::Audio::SetClipsRoot(std::filesystem::path(KERFUZZ_GENERATED_DIR) / "sounds");
    Engine::AssetDatabase::SetRoot(KERFUZZ_ASSETS_DIR);
    // Capturing starts before the load, so errors logged while the clips are read are counted
    // below.
    Engine::ScopedLogCapture log;
    auto settings = Engine::AssetDatabase::LoadConfig<SoundsManager::Settings>("configs/SoundsManagerSettings.json");
    EXPECT_EQ(settings->SoundsPrefab.name, "SoundsPrefab");
    EXPECT_GT(settings->MusicDefaultVolume, 0);

    auto names = [](const std::vector<SoundsManager::SoundsList>& lists) {
        std::vector<std::string> out;
        for (const auto& l : lists) out.push_back(l.Name);
        return out;
    };
    const auto sounds = names(settings->Sounds);
    // Each of these names must be present; further names in the configuration do no harm.
    for (const char* name : {"tap", "btn_close", "purchase", "award", "start_game", "win", "loose", "win_salute", "jump",
                             "step", "voice", "bodyFall", "ball_hit", "goal_sound", "cannon_shot"})
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), name), sounds.end()) << name;
    const auto musics = names(settings->Musics);
    for (const char* name : {"menu", "gameplay", "before_fight"})
        EXPECT_NE(std::find(musics.begin(), musics.end(), name), musics.end()) << name;

    for (const auto* lists : {&settings->Sounds, &settings->Musics})
        for (const auto& list : *lists) {
            EXPECT_FALSE(list.AudioClips.empty()) << list.Name;
            for (const auto& clip : list.AudioClips) EXPECT_GT(clip->length(), 0.0f) << clip->name();
        }
    EXPECT_EQ(log->CountLevel(Engine::LogLevel::Error), 0);
    Engine::AudioClip::ClearCache();
}

}  // namespace
