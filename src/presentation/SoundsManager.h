#pragma once
// Plays every sound effect and the music. The game never calls it directly: it sends Game_PlaySound,
// Game_PlayMusic, Game_StopMusic, Game_FadeMusic and Game_StopSound on the bus. Sound names map to
// clip lists from the settings; each clip has a small pool of voices (audio sources made from one
// template), so a busy sound either cuts off its oldest voice or is dropped. Music plays on the
// source of the root object "music". The player's sound and music switches are obeyed throughout.
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"
#include "engine/routines/Routines.h"

namespace Engine {
class AudioClip;
class AudioSource;
class Transform;
}  // namespace Engine
namespace Kerfuzz::Setting {
class SettingManager;
}
namespace Kerfuzz::Event {
struct ChangeMusicEvent;
}
class EventManager;
struct Game_PlaySound;
struct Game_PlayMusic;
struct Game_FadeMusic;

class SoundsManager : public Engine::IInitializable {
public:
    /// One named sound or music track.
    struct SoundsList {
        /// The name events use.
        std::string Name;
        /// One is picked per play.
        std::vector<std::shared_ptr<Engine::AudioClip>> AudioClips;
        /// Voices in the pool of each clip.
        int MaxConcurrent = 1;
        /// A busy voice may be cut off and reused.
        bool Interruptable = false;
    };

    /// Editor-set settings (assets/configs/SoundsManagerSettings.json).
    struct Settings {
        std::vector<SoundsList> Musics;
        /// 0..1.
        float MusicDefaultVolume = 1;
        /// Template object with an AudioSource, copied for every voice.
        Engine::Prefab SoundsPrefab;
        std::vector<SoundsList> Sounds;
    };

    /// A voice that may have been destroyed with its scene.
    struct Voice {
        Engine::AudioSource* source = nullptr;
        uint64_t id = 0;
        bool alive() const;
    };

    /// The voices of one clip.
    class AudioPool {
    public:
        /// The clip's name.
        std::string name;
        /// Last voice used; -1 before the first.
        int index = -1;
        const SoundsList* config = nullptr;
        std::vector<Voice> source;
        const Engine::Prefab* prefab = nullptr;

        /// The next voice in cyclic order, made on first use; a busy one only if the sound may be cut off.
        Engine::AudioSource* GetSource();
    };

    ~SoundsManager();

    void Inject(Engine::Container& container);
    void Initialize() override;

    /// The player's switches (false until the settings service has its record).
    bool IsOnMusic() const;
    bool IsOnSound() const;

    /// Plays a sound by name (a "_01" .. "_09" suffix picks that clip) or a clip; `parrent` makes it
    /// follow an object positionally. Returns the voice, or null when nothing plays.
    Engine::AudioSource* PlaySound(const std::string& sound, Engine::Transform* parrent = nullptr, bool maxPriority = false,
                                   bool dontDestroyOnLoad = false, float volume = 1, bool autoDestroy = true,
                                   float pitch = 1);
    Engine::AudioSource* PlaySound(const std::shared_ptr<Engine::AudioClip>& clip, Engine::Transform* parrent = nullptr,
                                   bool maxPriority = false, bool dontDestroyOnLoad = false, float volume = 1,
                                   bool autoDestroy = true, float pitch = 1);
    /// Fades `source` in (0 -> 1) or out (1 -> 0) over `fadeTime` seconds, replacing a running fade.
    void FadeSound(Engine::AudioSource* source, float fadeTime, bool fadeIn, bool destroyOnEnd = true);
    /// Stops and switches off a voice; it stays in its pool.
    void StopSound(Engine::AudioSource* source);

    /// The music source found under "/music", or null.
    Engine::AudioSource* MusicSource();
    const std::optional<std::string>& LastMusicPlayed() const { return _last_music_played; }
    const std::unordered_map<std::string, AudioPool>& Pools() const { return _audio_pool; }

private:
    void OnPlayMusic(const Game_PlayMusic& e);
    void OnStopMusic();
    void OnFadeMusic(const Game_FadeMusic& e);
    void OnPlaySound(const Game_PlaySound& e);
    void OnStopSound();
    void OnStartLevel();
    void OnChangeMusic(const Kerfuzz::Event::ChangeMusicEvent& e);

    void BuildPools();
    Engine::AudioSource* GetVoice(const std::string& clipName, Engine::Transform* parrent, bool maxPriority);
    void Release(Engine::AudioSource* source);
    void PlayMusic(const std::string& name);
    void StopFade(const Engine::AudioSource* source);
    Engine::Routine MusicStart(std::string name);
    Engine::Routine FadeMusic(Voice music, float fadeTime);
    Engine::Routine Fade(Voice voice, float fadeTime, bool fadeIn, bool destroyOnEnd);
    Engine::Routine ReleaseAfter(Voice voice, uint64_t play, float seconds);

    Kerfuzz::Setting::SettingManager* _settingManager = nullptr;
    EventManager* _events = nullptr;
    Settings* _settings = nullptr;
    Voice _music_source;
    std::unordered_map<std::string, const std::vector<std::shared_ptr<Engine::AudioClip>>*> _sounds;
    std::unordered_map<const Engine::AudioSource*, Engine::RoutineId> _fade_coroutines;
    std::unordered_map<std::string, AudioPool> _audio_pool;
    std::optional<std::string> _last_music_played;
    Engine::RoutineId _music_coroutine;

    bool _started = false;
    /// Plays started per voice, so a release scheduled for an earlier play leaves a reused voice alone.
    std::unordered_map<uint64_t, uint64_t> _plays;  // voice id -> plays
    /// Voices made for a priority request outside any pool; destroyed when released.
    std::unordered_set<uint64_t> _extra_voices;
};

void from_json(const nlohmann::json& j, SoundsManager::SoundsList& list);
void from_json(const nlohmann::json& j, SoundsManager::Settings& settings);
