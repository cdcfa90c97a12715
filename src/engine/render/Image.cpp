/*
 * Reads and writes single pixels with range checks and moves whole pictures to and from PNG
 * through stb. Everything works on one tightly packed RGBA buffer, so the pixel index and the PNG
 * row stride both follow from the width alone. ReadPng logs a failure and returns before it
 * touches its output.
 */
#include "engine/render/Image.h"

#include "engine/core/Log.h"

// Our own private copies of stb, so another library compiling stb too cannot clash with them.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace Engine {

glm::u8vec4 Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // The casts to size_t come before the multiplication, so large pictures don't overflow int.
    // With width 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

void Image::Set(int x, int y, glm::u8vec4 c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    pixels[i] = c.r;
    pixels[i + 1] = c.g;
    pixels[i + 2] = c.b;
    pixels[i + 3] = c.a;
}

bool Image::WritePng(const std::string& path) const {
    if (empty()) {
        Log::Error("Can't write {0}: the image is empty", path);
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4)) {
        Log::Error("Can't write {0}", path);
        return false;
    }
    return true;
}

bool Image::ReadPng(const std::string& path, Image& out) {
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb expand any channel count to RGBA; n only receives the count found in
    // the file.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        Log::Error("Can't read image {0}: {1}", path, stbi_failure_reason() ? stbi_failure_reason() : "unknown error");
        return false;
    }
    out.width = w;
    out.height = h;
    out.pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return true;
}

}  // namespace Engine
