#pragma once
// An 8-bit RGBA picture in memory, rows top to bottom, with PNG reading and writing.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace Engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  ///< width * height * 4 bytes, row 0 at the top

    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {}
    bool empty() const { return pixels.empty(); }

    glm::u8vec4 At(int x, int y) const;
    void Set(int x, int y, glm::u8vec4 c);

    /// Logs an error naming the file and returns false on failure.
    bool WritePng(const std::string& path) const;
    static bool ReadPng(const std::string& path, Image& out);
};

}  // namespace Engine
