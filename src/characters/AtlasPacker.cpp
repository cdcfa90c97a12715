/*
 * Builds an atlas from its JSON file on the first request for a name and returns that same
 * instance for later ones. The function-local cache owns the atlases, so callers get plain
 * pointers they must not delete.
 */
#include "characters/AtlasPacker.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/JsonMath.h"
#include "engine/core/Log.h"
#include "engine/io/JsonFields.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Texture.h"

namespace Kerfuzz::Character {

AtlasPacker* AtlasPacker::Load(std::string_view name) {
    static std::map<std::string, std::unique_ptr<AtlasPacker>, std::less<>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second.get();
    std::unique_ptr<AtlasPacker> atlas;
    const std::string file = std::string(name) + ".json";
    std::string text;
    if (!Engine::RenderAssets::IsSafeName(file) || !Engine::RenderAssets::ReadText(file, text)) {
        Engine::Log::Error("Atlas '{0}' not found", name);
    } else {
        nlohmann::json j;
        Engine::ParseJson(text, j, file);  // a damaged file leaves an empty atlas, logged
        atlas = std::make_unique<AtlasPacker>();
        Engine::JsonSourceScope scope(file);
        Engine::JsonReadField(j, "atlasSize", atlas->atlasSize);
        Engine::JsonReadField(j, "rects", atlas->rects);
        Engine::JsonReadField(j, "names", atlas->names);
        std::string picture;
        // The texture is looked up only when the file names one; otherwise the atlas keeps its
        // null picture.
        if (Engine::JsonReadField(j, "atlas", picture)) atlas->atlas = Engine::Textures::Get(picture);
    }
    AtlasPacker* raw = atlas.get();
    // A failed load is stored as well, as null, so a missing atlas is searched for and logged once
    // per name.
    cache.emplace(std::string(name), std::move(atlas));
    return raw;
}

}  // namespace Kerfuzz::Character
