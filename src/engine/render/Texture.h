#pragma once
// A 2D texture: 8-bit RGBA pictures or 32-bit float RGBA data (baked vertex animation).
// The pixels stay in memory and the GL backend uploads them when the version changes. A float texture
// opened from a file keeps none: the backend streams its rows from the file in strips, and only the
// rows up to the last one holding data (baked animations leave the top of a power-of-two height
// empty); its height stays the file's, which shaders read from `<name>_TexelSize`.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Image.h"

namespace Engine {

enum class TextureFormat : int32_t { RGBA8 = 0, RGBAFloat = 1 };
enum class FilterMode : int32_t { Point = 0, Bilinear = 1 };
enum class TextureWrapMode : int32_t { Repeat = 0, Clamp = 1 };

class Texture {
public:
    Texture(int width, int height, TextureFormat format);
    static std::shared_ptr<Texture> FromImage(const Image& image);

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    FilterMode filterMode() const { return filter_; }
    void SetFilterMode(FilterMode f) { filter_ = f; ++version_; }
    TextureWrapMode wrapMode() const { return wrap_; }
    void SetWrapMode(TextureWrapMode w) { wrap_ = w; ++version_; }

    /// RGBA8 bytes (row 0 at the bottom, as GL expects), empty for float textures. A picture read
    /// from a file lets go of them once uploaded and reads them again if asked; once written it no
    /// longer matches the file.
    std::vector<uint8_t>& bytes() {
        Reload();
        reloadPath_.clear();
        return bytes_;
    }
    const std::vector<uint8_t>& bytes() const {
        Reload();
        return bytes_;
    }
    /// RGBA floats (row 0 at the bottom), empty for 8-bit textures. A texture that released its
    /// pixels reads them back from its file first; once written it no longer matches the file.
    std::vector<float>& floats() {
        Reload();
        reloadPath_.clear();
        return floats_;
    }
    const std::vector<float>& floats() const {
        Reload();
        return floats_;
    }
    /// Drops the pixels of a texture read from a file (the GPU has its own copy); no-op otherwise.
    void ReleasePixels() const;
    /// Float texels that are unit vectors (baked normals, "*.normals.kzft"): 8 bits a component on
    /// the GPU, a quarter of the half floats' memory and well under a degree off.
    bool unitVectors() const { return unitVectors_; }
    void SetUnitVectors(bool on) {
        unitVectors_ = on;
        ++version_;
    }
    /// Whether the pixels come from a file that is read again when needed (and not kept).
    bool streamsFromFile() const { return format_ == TextureFormat::RGBAFloat && !reloadPath_.empty() && released_; }
    /// Rows 0..dataRows()-1 hold everything but zeros: the height, except for a texture opened from
    /// a file, whose empty top rows are found by reading the file from its end.
    int dataRows() const;
    /// Rows [first, first + count) as RGBA floats into `out` (from the file when streamed). False
    /// (and `out` zeros) when the file can't be read any more.
    bool ReadRows(int first, int count, std::vector<float>& out) const;

    void SetPixel(int x, int y, const glm::vec4& c);
    glm::vec4 GetPixel(int x, int y) const;
    /// Marks the pixels changed (after writing bytes() or floats() directly).
    void Apply() { ++version_; }
    uint32_t version() const { return version_; }
    /// The backend's texture object (freed with it).
    mutable std::shared_ptr<void> gpu;

    /// A shared 1x1 white texture: what an unset texture property samples.
    static Texture* White();

    /// Float textures written by the tools: "KZFTEX01", int32 width, int32 height, then RGBA floats.
    bool WriteFloatFile(const std::string& path) const;
    static std::shared_ptr<Texture> ReadFloatFile(const std::string& path);
    /// The same file read lazily: only its size now, the pixels when first asked for (an upload),
    /// and let go again after each upload. Null when the file is not a float texture.
    static std::shared_ptr<Texture> OpenFloatFile(const std::string& path);
    /// A PNG picture whose pixels may be let go after an upload and read again from the file.
    static std::shared_ptr<Texture> ReadPngFile(const std::string& path);

private:
    void Reload() const;

    int width_;
    int height_;
    TextureFormat format_;
    FilterMode filter_ = FilterMode::Bilinear;
    TextureWrapMode wrap_ = TextureWrapMode::Repeat;
    mutable std::vector<uint8_t> bytes_;
    mutable std::vector<float> floats_;
    mutable bool released_ = false;
    mutable int dataRows_ = -1;
    bool unitVectors_ = false;
    std::string reloadPath_;
    std::string name_;
    uint32_t version_ = 1;
};

/// Textures by asset name ("characters/BodyAtlas.png", "characters/Body.anim.kzft"), loaded once.
class Textures {
public:
    /// Null (and an error logged once) when the file is missing or unreadable.
    static Texture* Get(std::string_view name);
    /// Registers a texture made in code under a name.
    static Texture* Add(std::string name, std::shared_ptr<Texture> texture);
    /// Forgets every texture (tests); pointers handed out before are left dangling.
    static void Clear();
};

}  // namespace Engine
