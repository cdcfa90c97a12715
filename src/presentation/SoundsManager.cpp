/*
 * Turns bus events into playing audio sources. An effect goes from OnPlaySound through the name
 * lookup to one clip, then GetVoice takes a source from that clip's pool, and a routine releases
 * it once the clip's length has passed. Pools and the name map hold pointers into the injected
 * Settings, so its lists must stay in place while the manager runs. Fades of effects and music
 * share one map keyed by source, which is how a new play can stop an old fade. Inject must come
 * before Initialize.
 */
#include "presentation/SoundsManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/io/JsonFields.h"
#include "progression/SettingManager.h"

namespace {

constexpr const char* kMusicObject = "music";

/// The first entry of `lists` holding a clip named `clipName`.
const SoundsManager::SoundsList* ListWithClip(const std::vector<SoundsManager::SoundsList>& lists,
                                              const std::string& clipName) {
    for (const auto& list : lists)
        for (const auto& clip : list.AudioClips)
            if (clip && clip->name() == clipName) return &list;
    return nullptr;
}

/// A fresh voice copied from the template, named "<copy> <pool>".
SoundsManager::Voice MakeVoice(const Engine::Prefab& prefab, const std::string& poolName) {
    Engine::GameObject* go = Engine::Instantiate(prefab);
    if (!go) return {};
    auto* source = go->GetComponent<Engine::AudioSource>();
    // A copy without a source is of no use, so it is destroyed again and callers get an empty
    // Voice, as when nothing could be instantiated.
    if (!source) {
        Engine::Log::Error("Sound template '{0}' has no AudioSource", prefab.name);
        Engine::Destroy(*go);
        return {};
    }
    go->SetName(go->name() + " " + poolName);
    return {source, source->id()};
}

// The share of the whole 0..1 range to move this frame: 0.02 s of a 0.5 s fade gives 0.04. A zero
// or negative fade time gives 1, which ends the fade in one step and avoids dividing by zero.
float Step(float fadeTime) { return fadeTime > 0 ? std::clamp(Engine::Time::deltaTime() / fadeTime, 0.0f, 1.0f) : 1.0f; }

}  // namespace

// ---- configuration ----------------------------------------------------------------------------

void from_json(const nlohmann::json& j, SoundsManager::SoundsList& list) {
    Engine::JsonReadField(j, "Name", list.Name);
    std::vector<std::string> clips;
    if (Engine::JsonReadField(j, "AudioClips", clips)) {
        list.AudioClips.clear();
        // Names that fail to load are left out, so positions count loaded clips only: if the first
        // of three fails, index 0 is the second name.
        for (const auto& name : clips)
            if (auto clip = Engine::AudioClip::Load(name)) list.AudioClips.push_back(std::move(clip));
    }
    Engine::JsonReadField(j, "MaxConcurrent", list.MaxConcurrent);
    Engine::JsonReadField(j, "Interruptable", list.Interruptable);
}

void from_json(const nlohmann::json& j, SoundsManager::Settings& settings) {
    Engine::JsonReadField(j, "Musics", settings.Musics);
    Engine::JsonReadField(j, "MusicDefaultVolume", settings.MusicDefaultVolume);
    std::string prefab;
    // The template is loaded when the manager starts, once the assets folder is known.
    if (Engine::JsonReadField(j, "SoundsPrefab", prefab)) settings.SoundsPrefab = Engine::Prefab{prefab, nullptr};
    Engine::JsonReadField(j, "Sounds", settings.Sounds);
}

// ---- voices -----------------------------------------------------------------------------------

bool SoundsManager::Voice::alive() const { return source && Engine::World::Get().IsAlive(id); }

// Voices are made lazily while index walks around the pool. With MaxConcurrent 3 and one voice at
// index 0, the next call moves to index 1, finds nothing there and makes a second voice. Once
// three exist, index 2 wraps to 0.
Engine::AudioSource* SoundsManager::AudioPool::GetSource() {
    std::erase_if(source, [](const Voice& v) { return !v.alive(); });
    if (!config || config->MaxConcurrent < 1 || !prefab || !prefab->valid()) return nullptr;
    // One try more than there are voices covers every existing one and, below the limit, also
    // reaches a free slot: two busy voices with a limit of 3 take at most three tries to arrive at
    // index 2.
    const size_t tries = source.size() + 1;
    for (size_t attempt = 0; attempt < tries; ++attempt) {
        index = (index + 1) % config->MaxConcurrent;
        if (index >= static_cast<int>(source.size())) {
            Voice made = MakeVoice(*prefab, name);
            if (!made.source) return nullptr;
            source.push_back(made);
            // Removing dead voices can leave index beyond the end, so it is pulled back to where
            // the new voice sits: index 2 on an emptied pool becomes 0.
            index = static_cast<int>(source.size()) - 1;
        }
        Engine::AudioSource* candidate = source[static_cast<size_t>(index)].source;
        if (!config->Interruptable && candidate->isPlaying()) continue;
        return candidate;
    }
    return nullptr;
}

// ---- start-up -----------------------------------------------------------------------------------

SoundsManager::~SoundsManager() { Engine::Routines::StopAll(this); }

void SoundsManager::Inject(Engine::Container& container) {
    _settingManager = &container.Resolve<Kerfuzz::Setting::SettingManager>();
    _events = &container.Resolve<EventManager>();
    _settings = &container.Resolve<Settings>();
}

void SoundsManager::Initialize() {
    // Loaded before any voice can be asked for; the pools keep the address of this member, not a
    // copy.
    if (!_settings->SoundsPrefab.valid() && !_settings->SoundsPrefab.name.empty())
        _settings->SoundsPrefab = Engine::Prefab::Load(_settings->SoundsPrefab.name);
    MusicSource();
    // With two lists of the same name the first one is kept.
    for (const auto& list : _settings->Sounds) _sounds.try_emplace(list.Name, &list.AudioClips);
    BuildPools();

    _events->Subscribe<Game_PlayMusic>(this, &SoundsManager::OnPlayMusic);
    _events->Subscribe<Game_StopMusic>(this, &SoundsManager::OnStopMusic);
    _events->Subscribe<Game_FadeMusic>(this, &SoundsManager::OnFadeMusic);
    _events->Subscribe<Game_PlaySound>(this, &SoundsManager::OnPlaySound);
    _events->Subscribe<Game_StopSound>(this, &SoundsManager::OnStopSound);
    _events->Subscribe<Kerfuzz::Event::StartLevel>(this, &SoundsManager::OnStartLevel);
    _events->Subscribe<Kerfuzz::Event::ChangeMusicEvent>(this, &SoundsManager::OnChangeMusic);
    // Until this is set, both PlaySound overloads return null.
    _started = true;
    Engine::Log::Info("SoundsManager initialized");
}

bool SoundsManager::IsOnMusic() const { return _settingManager && _settingManager->IsMusicOn(); }
bool SoundsManager::IsOnSound() const { return _settingManager && _settingManager->IsSoundOn(); }

Engine::AudioSource* SoundsManager::MusicSource() {
    if (_music_source.alive()) return _music_source.source;
    // The scene holding "/music" may load after start-up or be reloaded, so look again when it is gone.
    _music_source = {};
    for (Engine::GameObject* go : Engine::World::Get().AllObjects()) {
        if (go->IsDestroyed() || !go->activeInHierarchy() || go->transform().parent() || go->name() != kMusicObject)
            continue;
        if (auto* source = go->GetComponent<Engine::AudioSource>()) {
            _music_source = {source, source->id()};
            break;
        }
    }
    return _music_source.source;
}

void SoundsManager::BuildPools() {
    // Leftover voices that nobody plays on would otherwise stay behind in scenes that outlive a level.
    for (auto& [name, pool] : _audio_pool)
        for (const Voice& v : pool.source) {
            // A voice still sounding is left to finish. It drops out of its pool but keeps its
            // play count, so its scheduled release still recognises it.
            if (v.alive() && v.source->isPlaying()) continue;
            if (v.alive()) Engine::Destroy(v.source->gameObject());
            _plays.erase(v.id);
        }
    _audio_pool.clear();
    // Pools are keyed by clip name, so the limit counts per clip: a list of two clips with
    // MaxConcurrent 3 can use six pooled voices.
    for (const auto& list : _settings->Sounds)
        for (const auto& clip : list.AudioClips)
            if (clip && !_audio_pool.contains(clip->name()))
                _audio_pool.emplace(clip->name(), AudioPool{clip->name(), -1, &list, {}, &_settings->SoundsPrefab});
}

// ---- sound effects ----------------------------------------------------------------------------

void SoundsManager::OnPlaySound(const Game_PlaySound& e) {
    Engine::Transform* follow = e.Parrent ? &e.Parrent->transform() : nullptr;
    // any_cast on a pointer gives null unless the stored type matches exactly, so each accepted
    // form is tried in turn. Volume, pitch and automatic release keep their defaults, and an empty
    // Name is ignored without a warning.
    if (const auto* name = std::any_cast<std::string>(&e.Name))
        PlaySound(*name, follow, e.MaxPriority, e.DontDestroyOnLoad);
    else if (const auto* text = std::any_cast<const char*>(&e.Name))
        PlaySound(std::string(*text), follow, e.MaxPriority, e.DontDestroyOnLoad);
    else if (const auto* clip = std::any_cast<std::shared_ptr<Engine::AudioClip>>(&e.Name))
        PlaySound(*clip, follow, e.MaxPriority, e.DontDestroyOnLoad);
    else if (e.Name.has_value())
        Engine::Log::Warning("Game_PlaySound: Name holds neither a sound name nor a clip");
}

void SoundsManager::OnStopSound() {}

Engine::AudioSource* SoundsManager::PlaySound(const std::string& sound, Engine::Transform* parrent, bool maxPriority,
                                              bool dontDestroyOnLoad, float volume, bool autoDestroy, float pitch) {
    if (!_started || !IsOnSound()) return nullptr;
    if (!_sounds.contains(sound)) {
        Engine::Log::Warning("Cant find sound {0}", sound);
        return nullptr;
    }
    // "step_02" plays the second clip of "step"; checked in order, so the last number found wins.
    std::string name = sound;
    int index = -1;
    for (int i = 1; i <= 9; ++i) {
        const std::string number = "0" + std::to_string(i);
        if (!name.ends_with(number)) continue;
        if (name.ends_with("_" + number)) name.erase(name.size() - number.size() - 1);
        index = i - 1;
    }
    auto it = _sounds.find(name);
    if (it == _sounds.end()) {
        Engine::Log::Warning("Cant find sound {0}", name);
        return nullptr;
    }
    const auto& clips = *it->second;
    if (clips.empty()) return nullptr;
    // Which take of a sound plays is not the game's business: its own stream, so a sound played at a
    // moment the wall clock decides leaves the gameplay's draws alone.
    const Engine::Random::StreamScope stream("sounds");
    // An index the list doesn't have falls back to a random clip: suffix 05 gives index 4, which
    // three clips cannot serve.
    const size_t pick = index >= 0 && index < static_cast<int>(clips.size())
                            ? static_cast<size_t>(index)
                            : static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(clips.size())));
    return PlaySound(clips[pick], parrent, maxPriority, dontDestroyOnLoad, volume, autoDestroy, pitch);
}

Engine::AudioSource* SoundsManager::PlaySound(const std::shared_ptr<Engine::AudioClip>& clip, Engine::Transform* parrent,
                                              bool maxPriority, bool dontDestroyOnLoad, float volume, bool autoDestroy,
                                              float pitch) {
    if (!_started || !IsOnSound() || !clip) return nullptr;
    Engine::AudioSource* voice = GetVoice(clip->name(), parrent, maxPriority);
    if (!voice) return nullptr;
    // A reused voice may still be fading from its last play; unless that stops first, its next
    // step would overwrite the volume set here.
    StopFade(voice);
    voice->SetVolume(volume);
    voice->SetPitch(pitch);
    voice->SetClip(clip);
    voice->SetEnabled(true);
    voice->Play();
    // Only a root object can outlive its scene; a voice following something goes with it.
    if (dontDestroyOnLoad && !voice->transform().parent()) Engine::DontDestroyOnLoad(voice->gameObject());
    // Counts start from 1, which leaves 0 free to mean no automatic release. The wait follows the
    // pitch: a 3 s clip at pitch 1.5 is released after 2 s.
    const uint64_t play = ++_plays[voice->id()];
    Engine::Routines::Start(this, ReleaseAfter({voice, voice->id()}, autoDestroy ? play : 0, clip->length() / voice->pitch()));
    return voice;
}

Engine::Routine SoundsManager::ReleaseAfter(Voice voice, uint64_t play, float seconds) {
    co_await Engine::WaitForSeconds{seconds};
    // A voice reused since (an interruptable sound) belongs to the newer play now.
    if (play == 0 || !voice.alive()) co_return;
    if (auto it = _plays.find(voice.id); it != _plays.end() && it->second == play) Release(voice.source);
}

Engine::AudioSource* SoundsManager::GetVoice(const std::string& clipName, Engine::Transform* parrent, bool maxPriority) {
    auto it = _audio_pool.find(clipName);
    if (it == _audio_pool.end()) {
        const SoundsList* config = ListWithClip(_settings->Sounds, clipName);
        // A pool takes its limits from a list, so a clip that no Sounds list holds cannot play,
        // not even with maxPriority.
        if (!config) {
            Engine::Log::Warning("Cant find sound {0}", clipName);
            return nullptr;
        }
        it = _audio_pool.emplace(clipName, AudioPool{clipName, -1, config, {}, &_settings->SoundsPrefab}).first;
    }
    Engine::AudioSource* source = it->second.GetSource();
    // The pool had no voice to give, for instance because all are busy. A priority sound then gets
    // one of its own, remembered by id so that Release destroys it.
    if (!source && maxPriority && _settings->SoundsPrefab.valid()) {
        Voice extra = MakeVoice(_settings->SoundsPrefab, clipName);
        source = extra.source;
        if (source) _extra_voices.insert(extra.id);
    }
    if (!source) return nullptr;
    // A pooled voice may still hang under the object it followed last, so both branches set parent
    // and blend afresh.
    if (parrent) {
        source->transform().SetParent(parrent, false);
        source->transform().SetLocalPosition({0, 0, 0});
        source->SetSpatialBlend(1);
    } else {
        source->transform().SetParent(nullptr);
        source->SetSpatialBlend(0);
    }
    return source;
}

// Needs a living source. A pooled voice is only stopped and switched off, ready for GetSource to
// hand out again, while an extra one is destroyed.
void SoundsManager::Release(Engine::AudioSource* source) {
    source->Stop();
    source->SetEnabled(false);
    _plays.erase(source->id());
    if (_extra_voices.erase(source->id())) Engine::Destroy(source->gameObject());
}

void SoundsManager::StopSound(Engine::AudioSource* source) {
    if (source && Engine::World::Get().IsAlive(source->id())) Release(source);
}

void SoundsManager::FadeSound(Engine::AudioSource* source, float fadeTime, bool fadeIn, bool destroyOnEnd) {
    if (!source || !Engine::World::Get().IsAlive(source->id())) return;
    StopFade(source);
    _fade_coroutines[source] =
        Engine::Routines::Start(this, Fade({source, source->id()}, fadeTime, fadeIn, destroyOnEnd));
}

Engine::Routine SoundsManager::Fade(Voice voice, float fadeTime, bool fadeIn, bool destroyOnEnd) {
    // Starting at the far end from the target means at least one frame passes before the routine
    // can finish, so FadeSound has stored its id by the time the entry is erased.
    voice.source->SetVolume(fadeIn ? 0.0f : 1.0f);
    for (;;) {
        const float target = fadeIn ? 1.0f : 0.0f;
        // The exact comparison relies on SetVolume keeping the volume within 0..1: a step of 0.1
        // from 0.95 has to end at 1, not 1.05.
        if (voice.source->volume() == target) break;
        voice.source->SetVolume(voice.source->volume() + (fadeIn ? Step(fadeTime) : -Step(fadeTime)));
        co_await Engine::NextFrame();
        // The source can be destroyed between frames; from then on its pointer serves only as a
        // map key.
        if (!voice.alive()) {
            _fade_coroutines.erase(voice.source);
            co_return;
        }
    }
    _fade_coroutines.erase(voice.source);
    if (destroyOnEnd) Release(voice.source);
}

void SoundsManager::StopFade(const Engine::AudioSource* source) {
    auto it = _fade_coroutines.find(source);
    if (it == _fade_coroutines.end()) return;
    // A stopped routine never reaches its own erase, so the entry is removed here. The volume
    // stays where the fade left it.
    Engine::Routines::Stop(it->second);
    _fade_coroutines.erase(it);
}

// ---- music ------------------------------------------------------------------------------------

void SoundsManager::OnPlayMusic(const Game_PlayMusic& e) {
    // A repeated request lets the track play on instead of restarting it. The name is stored
    // before the switch is checked, so a track asked for while music is off can start when
    // OnChangeMusic turns it on.
    if (_last_music_played == e.Name) return;
    _last_music_played = e.Name;
    if (!IsOnMusic()) return;
    Engine::Routines::Stop(_music_coroutine);
    _music_coroutine = Engine::Routines::Start(this, MusicStart(e.Name));
}

Engine::Routine SoundsManager::MusicStart(std::string name) {
    PlayMusic(name);
    co_await Engine::WaitForSeconds{1.0f};
}

void SoundsManager::PlayMusic(const std::string& name) {
    auto entry = std::find_if(_settings->Musics.begin(), _settings->Musics.end(),
                              [&](const SoundsList& m) { return m.Name == name; });
    // An unknown name or a track without clips leaves the current music as it is.
    if (entry == _settings->Musics.end() || entry->AudioClips.empty()) return;
    const Engine::Random::StreamScope stream("sounds");
    const auto& clip = entry->AudioClips[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(entry->AudioClips.size())))];
    Engine::AudioSource* music = MusicSource();
    if (!clip || !music) return;
    // A fade still running from the previous track would otherwise silence this one.
    StopFade(music);
    music->SetClip(clip);
    if (!IsOnMusic()) return;
    music->SetVolume(_settings->MusicDefaultVolume);
    music->SetEnabled(true);
    music->Play();
}

void SoundsManager::OnStopMusic() {
    if (Engine::AudioSource* music = MusicSource()) {
        music->Stop();
        music->SetEnabled(false);
    }
    _last_music_played.reset();
}

void SoundsManager::OnFadeMusic(const Game_FadeMusic& e) {
    // Forgotten as soon as the fade begins, so the same track can be requested while it runs;
    // PlayMusic then stops the fade.
    _last_music_played.reset();
    Engine::AudioSource* music = MusicSource();
    if (!music) return;
    StopFade(music);
    _fade_coroutines[music] = Engine::Routines::Start(this, FadeMusic(_music_source, e.FadeTime));
}

Engine::Routine SoundsManager::FadeMusic(Voice music, float fadeTime) {
    // The fade begins at the default volume, not the current one. Steps are shares of the whole
    // 0..1 range, so from 0.8 a 2 s fade reaches silence after about 1.6 s.
    const float full = _settings->MusicDefaultVolume;
    music.source->SetVolume(full);
    while (music.source->volume() > 0) {
        music.source->SetVolume(music.source->volume() - Step(fadeTime));
        co_await Engine::NextFrame();
        if (!music.alive()) {
            _fade_coroutines.erase(music.source);
            co_return;
        }
    }
    _fade_coroutines.erase(music.source);
    music.source->Stop();
    music.source->SetEnabled(false);
    // Restored only after stopping, so the jump isn't heard; OnChangeMusic can restart the source
    // without setting a volume and relies on this.
    music.source->SetVolume(full);
}

void SoundsManager::OnChangeMusic(const Kerfuzz::Event::ChangeMusicEvent& e) {
    Engine::AudioSource* music = MusicSource();
    if (!music) return;
    if (!e.IsOn) {
        music->Stop();
        music->SetEnabled(false);
        return;
    }
    // Requests made while music was off were only remembered: the source may hold an older track or none.
    if (_last_music_played) {
        const auto entry = std::find_if(_settings->Musics.begin(), _settings->Musics.end(),
                                        [&](const SoundsList& m) { return m.Name == *_last_music_played; });
        // If the source holds any clip of the remembered track, that one is played again, since a
        // new random pick could change the tune.
        const bool holdsIt = entry != _settings->Musics.end() &&
                             std::find(entry->AudioClips.begin(), entry->AudioClips.end(), music->clip()) !=
                                 entry->AudioClips.end();
        if (!holdsIt) {
            PlayMusic(*_last_music_played);
            return;
        }
    }
    if (!music->clip()) return;
    music->SetEnabled(true);
    music->Play();
}

// Pools start each level empty, so a clip has its full number of voices even while older sounds
// ring out.
void SoundsManager::OnStartLevel() { BuildPools(); }
