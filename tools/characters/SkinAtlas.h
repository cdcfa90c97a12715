#pragma once
// Paints the body-colour and face atlases so that the skin at rectangle i of the skins catalogue
// shows the look its name asks for (known names get their own design, others a colour from the name).
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace KerfuzzTools {

struct AtlasSkin {
    std::string name;
    glm::vec4 rect;  ///< x, y, width, height, normalised, origin at the bottom left
};

/// Reads the skins of one list ("BodyColorSkins" or "FaceSkins") from the catalogue file; when the
/// file can't be read, `fallbackCount` skins named prefix00.. laid out on a 4 x 4 grid.
std::vector<AtlasSkin> ReadCatalogue(const std::string& path, const char* list, const char* prefix, int fallbackCount);

Engine::Image PaintBodyAtlas(const std::vector<AtlasSkin>& skins, int size);
Engine::Image PaintFaceAtlas(const std::vector<AtlasSkin>& skins, int size);

/// Writes <dir>/<name>.png and <dir>/<name>.json (atlasSize, rects, names, atlas = "characters/<name>.png").
bool WriteAtlas(const std::string& dir, const std::string& name, const Engine::Image& image, const std::vector<AtlasSkin>& skins);

}  // namespace KerfuzzTools
