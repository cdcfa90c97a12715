/*
 * Holds texture pixels in memory or fetches them again from the file they came from, and caches
 * textures by asset name. A texture with a reload path may drop its pixels; the next access
 * through Reload brings them back, and float rows can also be read straight from disk without
 * filling memory. Writing a pixel clears that path, because the file no longer matches. The const
 * methods change pixel storage too, since the released state, the pixels and the row count are
 * mutable.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <unordered_map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/render/RenderAssets.h"

namespace Engine {

namespace {
constexpr char kFloatMagic[8] = {'K', 'Z', 'F', 'T', 'E', 'X', '0', '1'};

// Index of a pixel's red component: at width 4, pixel (1, 2) gives (2 * 4 + 1) * 4 = 36. Widening
// before multiplying keeps large sizes from overflowing int.
size_t PixelIndex(int w, int x, int y) { return (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4; }
}  // namespace

// Sizes below 1 become 1. Pictures start opaque white, which White() relies on, and float data
// starts at zero.
Texture::Texture(int width, int height, TextureFormat format)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), format_(format) {
    const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
    if (format_ == TextureFormat::RGBA8)
        bytes_.assign(n, 255);
    else
        floats_.assign(n, 0.0f);
}

std::shared_ptr<Texture> Texture::FromImage(const Image& image) {
    auto t = std::make_shared<Texture>(image.width, image.height, TextureFormat::RGBA8);
    const size_t row = static_cast<size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y)  // pictures are stored top-down, textures bottom-up
        std::memcpy(t->bytes_.data() + static_cast<size_t>(image.height - 1 - y) * row,
                    image.pixels.data() + static_cast<size_t>(y) * row, row);
    return t;
}

void Texture::SetPixel(int x, int y, const glm::vec4& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Reload needs the path, so it runs before the path is cleared. Clearing it then stops
    // ReleasePixels from discarding the edit.
    Reload();
    reloadPath_.clear();
    const size_t i = PixelIndex(width_, x, y);
    if (format_ == TextureFormat::RGBA8) {
        // Adding 0.5 rounds to nearest instead of truncating: 0.5 becomes 127.5 + 0.5 = 128.
        for (int k = 0; k < 4; ++k)
            bytes_[i + static_cast<size_t>(k)] = static_cast<uint8_t>(std::clamp(c[k], 0.0f, 1.0f) * 255.0f + 0.5f);
    } else {
        for (int k = 0; k < 4; ++k) floats_[i + static_cast<size_t>(k)] = c[k];
    }
    ++version_;
}

// Coordinates outside the texture read the nearest edge pixel, whatever the wrap mode.
glm::vec4 Texture::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const size_t i = PixelIndex(width_, x, y);
    Reload();
    if (format_ == TextureFormat::RGBA8)
        return glm::vec4(bytes_[i], bytes_[i + 1], bytes_[i + 2], bytes_[i + 3]) / 255.0f;
    return {floats_[i], floats_[i + 1], floats_[i + 2], floats_[i + 3]};
}

Texture* Texture::White() {
    static Texture white(1, 1, TextureFormat::RGBA8);
    return &white;
}

bool Texture::WriteFloatFile(const std::string& path) const {
    if (format_ != TextureFormat::RGBAFloat) {
        Log::Error("Can't write {0}: not a float texture", path);
        return false;
    }
    // Must come before the file is opened: truncating would destroy the pixels if the path is the
    // one they are reloaded from.
    Reload();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const int32_t size[2] = {width_, height_};
    out.write(kFloatMagic, sizeof kFloatMagic);
    out.write(reinterpret_cast<const char*>(size), sizeof size);
    out.write(reinterpret_cast<const char*>(floats_.data()), static_cast<std::streamsize>(floats_.size() * sizeof(float)));
    // Stream errors stick, so one check covers the three writes.
    if (!out) {
        Log::Error("Can't write {0}", path);
        return false;
    }
    return true;
}

namespace {
// Reads a float texture file's header; the stream is left at the pixels.
bool ReadFloatHeader(std::ifstream& in, const std::string& path, int32_t (&size)[2]) {
    char magic[8] = {};
    in.read(magic, sizeof magic);
    in.read(reinterpret_cast<char*>(size), sizeof size);
    // The size limits are checked before callers allocate or compute offsets from them. A file
    // that failed to open also ends here, as its reads fail.
    if (!in || std::memcmp(magic, kFloatMagic, sizeof magic) != 0 || size[0] <= 0 || size[1] <= 0 ||
        size[0] > 16384 || size[1] > 16384) {
        Log::Error("Can't read float texture {0}: not a texture file", path);
        return false;
    }
    return true;
}
}  // namespace

// Leaves the reload path unset, so ReleasePixels never drops these pixels. Reload uses this to
// fetch a fresh copy.
std::shared_ptr<Texture> Texture::ReadFloatFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    int32_t size[2] = {0, 0};
    if (!ReadFloatHeader(in, path, size)) return nullptr;
    auto t = std::make_shared<Texture>(size[0], size[1], TextureFormat::RGBAFloat);
    in.read(reinterpret_cast<char*>(t->floats_.data()), static_cast<std::streamsize>(t->floats_.size() * sizeof(float)));
    if (!in) {
        Log::Error("Can't read float texture {0}: the file is truncated", path);
        return nullptr;
    }
    t->SetFilterMode(FilterMode::Point);
    t->SetWrapMode(TextureWrapMode::Clamp);
    return t;
}

std::shared_ptr<Texture> Texture::OpenFloatFile(const std::string& path) {
    // Opening at the end makes tellg return the file size; the header is then read from the start.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const auto bytes = static_cast<long long>(in.tellg());
    in.seekg(0);
    int32_t size[2] = {0, 0};
    if (!ReadFloatHeader(in, path, size)) return nullptr;
    // 16 bytes of header plus 16 per pixel: a 2x2 texture needs at least 80 bytes. Checking now
    // catches a short file without reading its pixels.
    if (bytes < 16 + static_cast<long long>(size[0]) * size[1] * 16) {
        Log::Error("Can't read float texture {0}: the file is truncated", path);
        return nullptr;
    }
    // Built as 1x1 and then resized by hand, so the full pixel buffer is never allocated.
    auto t = std::make_shared<Texture>(1, 1, TextureFormat::RGBAFloat);
    t->width_ = size[0];
    t->height_ = size[1];
    t->floats_.clear();
    t->released_ = true;
    t->reloadPath_ = path;
    t->SetFilterMode(FilterMode::Point);
    t->SetWrapMode(TextureWrapMode::Clamp);
    return t;
}

// Walks down from the top row until one holds a nonzero value, and keeps the answer until the next
// Reload. With height 8 and data in rows 0 to 4, it reads rows 7, 6, 5 and 4 and returns 5. An
// entirely zero file still counts as one row.
int Texture::dataRows() const {
    if (!streamsFromFile()) return height_;
    if (dataRows_ >= 0) return dataRows_;
    dataRows_ = height_;
    std::ifstream in(reloadPath_, std::ios::binary);
    const size_t rowFloats = static_cast<size_t>(width_) * 4;
    std::vector<float> row(rowFloats);
    while (dataRows_ > 1 && in) {
        in.seekg(static_cast<std::streamoff>(16 + static_cast<size_t>(dataRows_ - 1) * rowFloats * sizeof(float)));
        in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(rowFloats * sizeof(float)));
        if (!in || std::any_of(row.begin(), row.end(), [](float v) { return v != 0.0f; })) break;
        --dataRows_;
    }
    if (!in) dataRows_ = height_;  // unreadable now: ReadRows reports it
    return dataRows_;
}

bool Texture::ReadRows(int first, int count, std::vector<float>& out) const {
    // The range is cut to the texture, and `out` is sized to what remains: at height 8, asking for
    // 5 rows from row 6 yields 2.
    first = std::clamp(first, 0, height_);
    count = std::clamp(count, 0, height_ - first);
    const size_t rowFloats = static_cast<size_t>(width_) * 4;
    out.assign(static_cast<size_t>(count) * rowFloats, 0.0f);
    if (format_ != TextureFormat::RGBAFloat) return false;
    if (!streamsFromFile()) {
        std::copy_n(floats_.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(first) * rowFloats), out.size(), out.begin());
        return true;
    }
    std::ifstream in(reloadPath_, std::ios::binary);
    int32_t size[2] = {0, 0};
    // The header is checked on each call because the file may have been replaced since it was
    // opened, and row offsets depend on its width.
    if (ReadFloatHeader(in, reloadPath_, size) && size[0] == width_ && size[1] == height_) {
        in.seekg(static_cast<std::streamoff>(16 + static_cast<size_t>(first) * rowFloats * sizeof(float)));
        in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size() * sizeof(float)));
        if (in) return true;
    }
    Log::Error("Texture {0}: its file changed or went; its pixels read as zero", reloadPath_);
    std::fill(out.begin(), out.end(), 0.0f);
    return false;
}

std::shared_ptr<Texture> Texture::ReadPngFile(const std::string& path) {
    Image image;
    if (!Image::ReadPng(path, image)) return nullptr;
    auto t = FromImage(image);
    // Set only after the pixels are loaded; from here on ReleasePixels may drop them.
    t->reloadPath_ = path;
    return t;
}

void Texture::ReleasePixels() const {
    if (reloadPath_.empty() || released_) return;
    // Swapping with an empty vector frees the memory, whereas clear() would keep the capacity.
    std::vector<float>().swap(floats_);
    std::vector<uint8_t>().swap(bytes_);
    released_ = true;
}

// Does nothing while the pixels are present. The path is kept, so they can be released and read
// again. A failed read or a changed size leaves filler of the original dimensions, keeping pixel
// indices valid, and is not retried until the next release.
void Texture::Reload() const {
    if (!released_) return;
    released_ = false;
    // The file may have changed, so the cached row count is found again when next asked for.
    dataRows_ = -1;
    if (format_ == TextureFormat::RGBA8) {
        Image image;
        if (Image::ReadPng(reloadPath_, image) && image.width == width_ && image.height == height_) {
            bytes_ = std::move(FromImage(image)->bytes_);
        } else {
            Log::Error("Texture {0}: its file changed or went; its pixels read as white", reloadPath_);
            bytes_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 255);
        }
        return;
    }
    auto fresh = ReadFloatFile(reloadPath_);
    if (fresh && fresh->width_ == width_ && fresh->height_ == height_) {
        floats_ = std::move(fresh->floats_);
    } else {
        Log::Error("Texture {0}: its file changed or went; its pixels read as zero", reloadPath_);
        floats_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0.0f);
    }
}

namespace {
struct TextureCache {
    std::unordered_map<std::string, std::shared_ptr<Texture>> loaded;
};
TextureCache& Cache() {
    static TextureCache c;
    return c;
}
bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
}  // namespace

// The name's ending picks the loader: ".kzft" opens lazily as float data, and anything else is
// read as a PNG.
Texture* Textures::Get(std::string_view name) {
    auto& cache = Cache();
    const std::string key(name);
    if (auto it = cache.loaded.find(key); it != cache.loaded.end()) return it->second.get();
    std::shared_ptr<Texture> texture;
    const std::string path = RenderAssets::Resolve(name);
    if (path.empty()) {
        if (RenderAssets::IsSafeName(name)) Log::Error("Texture '{0}' not found", name);
    } else if (EndsWith(name, ".kzft")) {
        texture = Texture::OpenFloatFile(path);  // up to 16 MB each: read only to upload
        if (texture && EndsWith(name, ".normals.kzft")) texture->SetUnitVectors(true);
    } else {
        texture = Texture::ReadPngFile(path);  // its pixels go once uploaded
    }
    if (texture) texture->SetName(key);
    // A file that appears later under a failed name stays unseen until Clear or Add changes the
    // entry.
    cache.loaded[key] = texture;  // failures are remembered too, so they are reported once
    return texture.get();
}

// `texture` must not be null. An existing entry is replaced, and its old pointer stays valid only
// if someone else shares ownership.
Texture* Textures::Add(std::string name, std::shared_ptr<Texture> texture) {
    texture->SetName(name);
    auto& slot = Cache().loaded[std::move(name)];
    slot = std::move(texture);
    return slot.get();
}

void Textures::Clear() { Cache().loaded.clear(); }

}  // namespace Engine
