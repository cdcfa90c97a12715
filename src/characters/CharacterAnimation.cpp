/*
 * Keeps a process-wide registry of animations by name and fills it from a JSON library when a
 * lookup first misses. Animations registered through Add and those read by LoadLibrary share the
 * one map, which owns them. The JSON conversion of an animation pointer goes through Find, so
 * reading other data can trigger that load.
 */
#include "characters/CharacterAnimation.h"

#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/JsonFields.h"
#include "engine/render/RenderAssets.h"

namespace GameWorld::Characters {

namespace {
constexpr const char* kLibrary = "characters/CharacterAnimations.json";

struct Library {
    // The transparent comparator lets Find search with a string_view without building a string.
    std::map<std::string, std::unique_ptr<CharacterAnimation>, std::less<>> byName;
    bool loaded = false;
};
Library& Lib() {
    static Library lib;
    return lib;
}
// Counts from 1, so 0 is never given out as an id.
uint64_t NextId() {
    static uint64_t next = 0;
    return ++next;
}
}  // namespace

CharacterAnimation::CharacterAnimation() : id_(NextId()) {}

// The first animation under a name wins. For a duplicate, the pointer returned is the one already
// stored and the new object is not kept, so callers must go on with the result.
CharacterAnimation* CharacterAnimation::Add(std::unique_ptr<CharacterAnimation> animation) {
    auto& lib = Lib();
    // The name is copied before the move, since the map needs it after ownership has passed on.
    const std::string key = animation->name();
    auto [it, added] = lib.byName.emplace(key, std::move(animation));
    return it->second.get();
}

bool CharacterAnimation::LoadLibrary(const std::string& path) {
    nlohmann::json j;
    if (!Engine::ReadJsonFile(path, j)) return false;
    if (!j.is_object() || !j.contains("animations") || !j["animations"].is_array()) {
        Engine::Log::Error("Can't read the animation library {0}", path);
        return false;
    }
    Engine::JsonSourceScope scope(path);
    for (const auto& a : j["animations"]) {
        auto anim = std::make_unique<CharacterAnimation>();
        std::string name;
        Engine::JsonReadField(a, "name", name);
        Engine::JsonReadField(a, "type", anim->type);
        Engine::JsonReadField(a, "clip", anim->clip);
        Engine::JsonReadField(a, "slice", anim->slice);
        if (name.empty()) {
            Engine::Log::Error("{0}: an animation without a name is skipped", path);
            continue;
        }
        anim->SetName(name);
        Add(std::move(anim));
    }
    return true;
}

CharacterAnimation* CharacterAnimation::Find(std::string_view name) {
    auto& lib = Lib();
    auto it = lib.byName.find(name);
    if (it == lib.byName.end() && !lib.loaded) {
        // Set before the attempt, so a missing or damaged library is tried once and not again on
        // each unknown name.
        lib.loaded = true;
        const std::string path = Engine::RenderAssets::Resolve(kLibrary);
        if (path.empty())
            Engine::Log::Error("The animation library {0} is missing; run the kz_generated_assets build target", kLibrary);
        else
            LoadLibrary(path);
        it = lib.byName.find(name);
    }
    if (it == lib.byName.end()) {
        Engine::Log::Error("Animation '{0}' not found", name);
        return nullptr;
    }
    return it->second.get();
}

void from_json(const nlohmann::json& j, AnimationTextureSlice& s) {
    Engine::JsonReadField(j, "startFrame", s.startFrame);
    Engine::JsonReadField(j, "endFrame", s.endFrame);
    Engine::JsonReadField(j, "duration", s.duration);
    Engine::JsonReadField(j, "loop", s.loop);
}

void to_json(nlohmann::json& j, const AnimationTextureSlice& s) {
    j = {{"startFrame", s.startFrame}, {"endFrame", s.endFrame}, {"duration", s.duration}, {"loop", s.loop}};
}

// JSON null gives a null pointer, and so does an unknown name, after Find has logged it. The
// pointer belongs to the library.
void from_json(const nlohmann::json& j, CharacterAnimation*& animation) {
    animation = j.is_null() ? nullptr : CharacterAnimation::Find(j.get<std::string>());
}

}  // namespace GameWorld::Characters
