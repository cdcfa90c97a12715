/*
 * Draws the colour and face textures for a list of skins and writes them out with a JSON index.
 * ReadCatalogue supplies names and rectangles; the two painters create a square image and give
 * each skin a Tile, which turns its rectangle into pixel bounds. Bodies are shaded pixel by pixel
 * through Fill, while faces are built from distance functions that Paint blends one over another,
 * so later calls cover earlier ones. A skin's name picks its look by exact match. WriteAtlas needs
 * the same skin list the painter was given.
 */
#include "SkinAtlas.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <glm/gtc/constants.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace KerfuzzTools {

namespace {
using Sdf = std::function<float(glm::vec2)>;

// Paints inside one tile of the atlas; shapes are signed distance functions in tile coordinates.
class Tile {
public:
    // A rectangle {0.25, 0.5, 0.25, 0.25} on a 1024 image covers columns 256 to 511 and rows 256
    // to 511. The width scales both axes, so the image must be square. Edges are rounded rather
    // than sizes, so neighbours that share an edge meet on the same pixel.
    Tile(Engine::Image& image, const glm::vec4& rect, float xStretch)
        : image_(image), stretch_(xStretch) {
        const auto size = static_cast<float>(image.width);
        x0_ = static_cast<int>(std::round(rect.x * size));
        x1_ = static_cast<int>(std::round((rect.x + rect.z) * size));
        // Rectangles count from the bottom; picture rows from the top.
        y0_ = image.height - static_cast<int>(std::round((rect.y + rect.w) * size));
        y1_ = image.height - static_cast<int>(std::round(rect.y * size));
    }

    /// (u, v) of a pixel centre: 0..1 across the tile, v up.
    glm::vec2 UV(int x, int y) const {
        return {(static_cast<float>(x - x0_) + 0.5f) / static_cast<float>(x1_ - x0_),
                1.0f - (static_cast<float>(y - y0_) + 0.5f) / static_cast<float>(y1_ - y0_)};
    }
    /// Face coordinates: the centre at 0, v from -0.5 to 0.5 before the zoom, u squeezed so circles
    /// look round on the face.
    glm::vec2 FacePoint(int x, int y) const {
        const glm::vec2 uv = UV(x, y);
        // Dividing by the zoom makes the visible frame smaller than the tile: with a stretch of
        // 1.4 it reaches about 0.52 to either side and 0.37 up and down. Shapes laid out beyond
        // that are cut off at the tile's edge.
        return glm::vec2((uv.x - 0.5f) * stretch_, uv.y - 0.5f) / kZoom;
    }

    void Fill(const std::function<glm::vec4(glm::vec2 uv)>& shade) {
        for (int y = y0_; y < y1_; ++y)
            for (int x = x0_; x < x1_; ++x) Put(x, y, shade(UV(x, y)));
    }

    void Paint(const Sdf& sdf, const glm::vec4& color) {
        // px is one pixel's height in face coordinates. Coverage is one half on the outline and
        // reaches 1 and 0 half a pixel inside and outside it, which smooths the edge.
        const float px = 1.0f / (static_cast<float>(y1_ - y0_) * kZoom);
        for (int y = y0_; y < y1_; ++y)
            for (int x = x0_; x < x1_; ++x) {
                const float d = sdf(FacePoint(x, y));
                const float cover = glm::clamp(0.5f - d / px, 0.0f, 1.0f);
                if (cover > 0) Blend(x, y, color, cover * color.a);
            }
    }

private:
    void Put(int x, int y, const glm::vec4& c) {
        // The conversion to bytes cuts off the fraction, so adding 0.5 first rounds to the nearest
        // level; 1.0 becomes 255.5 and still ends as 255.
        image_.Set(x, y, glm::u8vec4(glm::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f));
    }
    // Lays c over the pixel with colours not premultiplied by alpha. Dividing by the resulting
    // alpha lets an edge over an empty pixel keep the full paint colour at a low alpha, with no
    // dark fringe. Cover of 0.5 over alpha 0.5 gives alpha 0.75.
    void Blend(int x, int y, const glm::vec4& c, float a) {
        const glm::vec4 dst = glm::vec4(image_.At(x, y)) / 255.0f;
        const float outA = a + dst.a * (1.0f - a);
        glm::vec3 rgb = outA > 0 ? (glm::vec3(c) * a + glm::vec3(dst) * dst.a * (1.0f - a)) / outA : glm::vec3(0.0f);
        Put(x, y, glm::vec4(rgb, outA));
    }

    // Features are laid out in a smaller frame and drawn larger, to read well from a distance.
    static constexpr float kZoom = 1.35f;
    Engine::Image& image_;
    float stretch_;
    int x0_, x1_, y0_, y1_;
};

// Shapes.
Sdf Ellipse(glm::vec2 c, glm::vec2 r) {
    // Exact for circles. For ellipses the outline is right, but distances along the longer axis
    // come out short: 0.01 above a {0.055, 0.085} eye measures about 0.0065, so the smoothed edge
    // is a little wider there. Both radii must be above zero.
    return [=](glm::vec2 p) { return (glm::length((p - c) / r) - 1.0f) * std::min(r.x, r.y); };
}
Sdf Circle(glm::vec2 c, float r) { return Ellipse(c, {r, r}); }
Sdf Segment(glm::vec2 a, glm::vec2 b, float r) {
    return [=](glm::vec2 p) {
        const glm::vec2 pa = p - a, ba = b - a;
        // h marks the nearest point on the segment, held to its ends, which gives round caps. a
        // and b must differ, since their squared distance is the divisor.
        const float h = glm::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
        return glm::length(pa - ba * h) - r;
    };
}
Sdf Box(glm::vec2 c, glm::vec2 half, float round) {
    return [=](glm::vec2 p) {
        // The box is shrunk by the rounding here and grown by it again below, so half remains the
        // full half-size with the round corners included.
        const glm::vec2 q = glm::abs(p - c) - half + round;
        return glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - round;
    };
}
// A stroke along an arc of a circle centred at c, from angle a0 to a1 (radians).
Sdf Arc(glm::vec2 c, float radius, float a0, float a1, float width) {
    return [=](glm::vec2 p) {
        const glm::vec2 d = p - c;
        float a = std::atan2(d.y, d.x);
        // atan2 gives -pi to pi, while arcs are described by angles up to 2 pi. The lowest point
        // of a smile comes out as -0.5 pi and becomes 1.5 pi, inside its span of 1.15 to 1.85 pi.
        if (a < a0) a += glm::two_pi<float>();
        if (a >= a0 && a <= a1) return std::abs(glm::length(d) - radius) - width;
        const glm::vec2 e0 = c + radius * glm::vec2(std::cos(a0), std::sin(a0));
        const glm::vec2 e1 = c + radius * glm::vec2(std::cos(a1), std::sin(a1));
        // Outside the span the nearer end counts, which rounds the stroke's tips. width is half
        // the stroke's thickness.
        return std::min(glm::length(p - e0), glm::length(p - e1)) - width;
    };
}
// A five-pointed star (inner radius 0.45 r): fold the point into one arm, then measure to its edge.
Sdf Star(glm::vec2 c, float r) {
    return [=](glm::vec2 p) {
        const glm::vec2 k1(0.809016994f, -0.587785252f), k2(-k1.x, k1.y);
        p -= c;
        p.x = std::abs(p.x);
        p -= 2.0f * std::max(glm::dot(k1, p), 0.0f) * k1;
        p -= 2.0f * std::max(glm::dot(k2, p), 0.0f) * k2;
        p.x = std::abs(p.x);
        p.y -= r;
        const glm::vec2 ba = 0.45f * glm::vec2(-k1.y, k1.x) - glm::vec2(0, 1);
        // p is in real size but ba belongs to a star of radius 1, so the limit along the edge is r
        // rather than 1. side is negative towards the centre, which makes the inside negative as
        // Paint expects.
        const float h = glm::clamp(glm::dot(p, ba) / glm::dot(ba, ba), 0.0f, r);
        const float side = p.y * ba.x - p.x * ba.y;
        return glm::length(p - ba * h) * (side > 0 ? 1.0f : -1.0f);
    };
}

constexpr glm::vec4 kBlack{0.08f, 0.06f, 0.07f, 1}, kWhite{1, 1, 1, 1};
constexpr float kPi = glm::pi<float>();

void Eyes(Tile& t, float y = 0.08f, float gap = 0.16f, glm::vec2 r = {0.055f, 0.085f}) {
    for (float s : {-1.0f, 1.0f}) {
        t.Paint(Ellipse({s * gap, y}, r), kBlack);
        t.Paint(Circle({s * gap + r.x * 0.35f, y + r.y * 0.4f}, r.x * 0.35f), kWhite);
    }
}
void Smile(Tile& t, float width = 0.12f, float y = -0.08f) { t.Paint(Arc({0, y + width}, width, kPi * 1.15f, kPi * 1.85f, 0.018f), kBlack); }

glm::vec3 Hsv(float h, float s, float v) {
    // mod wraps the hue, so the rainbow, which runs to 1.2, passes red again after 1. A hue of 0
    // is red and 1/3 is green.
    const glm::vec3 k = glm::clamp(glm::abs(glm::mod(h * 6.0f + glm::vec3(0, 4, 2), 6.0f) - 3.0f) - 1.0f, 0.0f, 1.0f);
    return v * glm::mix(glm::vec3(1.0f), k, s);
}

// FNV-1a over the bytes, reduced to 0 to 0.999. The result depends on the name alone, so a skin
// keeps its colour from run to run. unsigned char stops bytes above 127 from being sign-extended.
float NameHash(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return static_cast<float>(h % 1000u) / 1000.0f;
}

// Gives the same value for the same p, so callers pass whole cell coordinates to get one value for
// a cell.
float Noise(glm::vec2 p) {
    const float s = std::sin(glm::dot(p, glm::vec2(12.9898f, 78.233f))) * 43758.5453f;
    return s - std::floor(s);
}

glm::vec4 BodyShade(const std::string& name, glm::vec2 uv) {
    constexpr glm::vec4 shoes{0.22f, 0.22f, 0.26f, 0.0f};  // alpha 0: the colour mask leaves shoes alone
    // Tested before the name, so the shoes are the same for all skins. Legs sample v 0.05 and fall
    // in this band; arms sample 0.5 and the bean starts at 0.14, so both take the skin's colour.
    if (uv.y < 0.12f) return shoes;
    const float light = 0.92f + 0.08f * uv.y;
    auto plain = [&](glm::vec3 c) { return glm::vec4(c * light, 1.0f); };
    if (name == "DefaultBodyColor") return plain({1.0f, 0.62f, 0.72f});
    if (name == "BodyRed") return plain({0.9f, 0.2f, 0.2f});
    if (name == "BodyOrange") return plain({1.0f, 0.55f, 0.15f});
    if (name == "BodyGreen") return plain({0.3f, 0.8f, 0.3f});
    if (name == "BodyBlue") return plain({0.25f, 0.45f, 0.95f});
    if (name == "BodyPink") return plain({1.0f, 0.45f, 0.75f});
    if (name == "BodyPurple") return plain({0.6f, 0.35f, 0.85f});
    if (name == "BodyTeal") return plain({0.15f, 0.7f, 0.65f});
    if (name == "BodySky") return plain({0.5f, 0.8f, 1.0f});
    if (name == "BodyWhite") return plain({0.95f, 0.95f, 0.95f});
    if (name == "BodyBlack") return plain({0.16f, 0.16f, 0.19f});
    if (name == "BodyGold") return plain(glm::mix(glm::vec3(0.85f, 0.6f, 0.1f), glm::vec3(1.0f, 0.88f, 0.4f), 0.5f + 0.5f * std::sin(uv.y * 14.0f)));
    if (name == "BodyRainbow") return plain(Hsv(uv.y * 1.2f, 0.7f, 1.0f));
    if (name == "BodyLava") {
        // The product is near zero along wavy lines, and the threshold of 0.15 below turns those
        // into thin bright cracks.
        const float crack = std::abs(std::sin(uv.x * 40.0f + std::sin(uv.y * 25.0f) * 2.0f) * std::sin(uv.y * 30.0f + uv.x * 9.0f));
        return plain(glm::mix(glm::vec3(0.3f, 0.05f, 0.03f), glm::vec3(1.0f, 0.5f, 0.05f), crack < 0.15f ? 1.0f : 0.0f));
    }
    if (name == "BodyToxic") {
        // Cuts the tile into 10 by 8 cells with one spot each, of radius 0.25 to 0.40 of a cell.
        // That stays under half a cell, so no spot is cut at a cell border.
        const glm::vec2 cell = glm::floor(uv * glm::vec2(10, 8));
        const glm::vec2 f = uv * glm::vec2(10, 8) - cell - 0.5f;
        const bool spot = glm::length(f) < 0.25f + 0.15f * Noise(cell);
        return plain(spot ? glm::vec3(0.35f, 0.6f, 0.05f) : glm::vec3(0.6f, 1.0f, 0.15f));
    }
    if (name == "BodyGalaxy") {
        const float star = Noise(glm::floor(uv * 64.0f));
        const glm::vec3 base = glm::mix(glm::vec3(0.1f, 0.05f, 0.3f), glm::vec3(0.35f, 0.1f, 0.5f), uv.y);
        return plain(star > 0.96f ? glm::vec3(1.0f) : base);
    }
    return plain(Hsv(NameHash(name), 0.6f, 0.95f));
}

// The order of calls within a branch is the layering: teeth after the mouth, pupils after the
// whites. A new design needs a branch with the catalogue's exact name.
void PaintFace(Tile& t, const std::string& name) {
    if (name == "FaceGrin") {
        Eyes(t);
        t.Paint(Ellipse({0, -0.1f}, {0.15f, 0.08f}), kBlack);
        t.Paint(Box({0, -0.06f}, {0.12f, 0.03f}, 0.01f), kWhite);
    } else if (name == "FaceWink") {
        t.Paint(Ellipse({-0.16f, 0.08f}, {0.055f, 0.085f}), kBlack);
        t.Paint(Arc({0.16f, 0.05f}, 0.06f, kPi * 0.15f, kPi * 0.85f, 0.018f), kBlack);
        Smile(t);
    } else if (name == "FaceSurprised") {
        for (float s : {-1.0f, 1.0f}) {
            t.Paint(Circle({s * 0.16f, 0.09f}, 0.075f), kWhite);
            t.Paint(Circle({s * 0.16f, 0.09f}, 0.04f), kBlack);
        }
        t.Paint(Ellipse({0, -0.12f}, {0.05f, 0.065f}), kBlack);
    } else if (name == "FaceSleepy") {
        for (float s : {-1.0f, 1.0f}) t.Paint(Arc({s * 0.16f, 0.1f}, 0.06f, kPi * 1.1f, kPi * 1.9f, 0.016f), kBlack);
        t.Paint(Segment({-0.04f, -0.1f}, {0.04f, -0.1f}, 0.014f), kBlack);
    } else if (name == "FaceTongue") {
        Eyes(t);
        Smile(t, 0.13f);
        t.Paint(Ellipse({0.03f, -0.14f}, {0.05f, 0.045f}), {0.95f, 0.35f, 0.45f, 1});
    } else if (name == "FaceAngry") {
        Eyes(t, 0.05f);
        t.Paint(Segment({-0.24f, 0.2f}, {-0.09f, 0.14f}, 0.02f), kBlack);
        t.Paint(Segment({0.24f, 0.2f}, {0.09f, 0.14f}, 0.02f), kBlack);
        t.Paint(Arc({0, -0.2f}, 0.1f, kPi * 0.2f, kPi * 0.8f, 0.018f), kBlack);
    } else if (name == "FaceCool") {
        for (float s : {-1.0f, 1.0f}) t.Paint(Box({s * 0.16f, 0.08f}, {0.11f, 0.06f}, 0.04f), kBlack);
        t.Paint(Segment({-0.06f, 0.1f}, {0.06f, 0.1f}, 0.015f), kBlack);
        t.Paint(Arc({0.02f, 0.0f}, 0.1f, kPi * 1.25f, kPi * 1.75f, 0.016f), kBlack);
    } else if (name == "FaceNerd") {
        for (float s : {-1.0f, 1.0f}) {
            // Disc on disc makes the glasses: the pale one of radius 0.075 leaves a black rim 0.02
            // wide.
            t.Paint(Circle({s * 0.16f, 0.08f}, 0.095f), kBlack);
            t.Paint(Circle({s * 0.16f, 0.08f}, 0.075f), {0.9f, 0.95f, 1.0f, 1});
            t.Paint(Circle({s * 0.16f, 0.08f}, 0.035f), kBlack);
        }
        t.Paint(Segment({-0.07f, 0.09f}, {0.07f, 0.09f}, 0.012f), kBlack);
        Smile(t);
        t.Paint(Box({0, -0.1f}, {0.035f, 0.025f}, 0.005f), kWhite);
    } else if (name == "FaceShy") {
        Eyes(t, 0.08f, 0.16f, {0.045f, 0.07f});
        for (float s : {-1.0f, 1.0f}) t.Paint(Ellipse({s * 0.27f, -0.04f}, {0.07f, 0.04f}), {1.0f, 0.45f, 0.55f, 0.8f});
        t.Paint(Arc({0, -0.05f}, 0.05f, kPi * 1.2f, kPi * 1.8f, 0.014f), kBlack);
    } else if (name == "FaceAlien") {
        t.Paint(Ellipse({-0.16f, 0.08f}, {0.1f, 0.06f}), kBlack);
        t.Paint(Ellipse({0.16f, 0.08f}, {0.1f, 0.06f}), kBlack);
        t.Paint(Segment({-0.03f, -0.12f}, {0.03f, -0.12f}, 0.012f), kBlack);
    } else if (name == "FaceCat") {
        Eyes(t);
        t.Paint(Arc({-0.04f, -0.06f}, 0.04f, kPi * 1.0f, kPi * 2.0f, 0.014f), kBlack);
        t.Paint(Arc({0.04f, -0.06f}, 0.04f, kPi * 1.0f, kPi * 2.0f, 0.014f), kBlack);
        for (float s : {-1.0f, 1.0f})
            for (float dy : {0.02f, -0.03f}) t.Paint(Segment({s * 0.22f, -0.04f}, {s * 0.36f, -0.04f + dy}, 0.008f), kBlack);
    } else if (name == "FacePanda") {
        for (float s : {-1.0f, 1.0f}) {
            t.Paint(Ellipse({s * 0.16f, 0.07f}, {0.1f, 0.11f}), kBlack);
            t.Paint(Circle({s * 0.15f, 0.09f}, 0.035f), kWhite);
        }
        t.Paint(Ellipse({0, -0.05f}, {0.04f, 0.03f}), kBlack);
        Smile(t, 0.08f, -0.1f);
    } else if (name == "FaceRobot") {
        for (float s : {-1.0f, 1.0f}) t.Paint(Box({s * 0.16f, 0.08f}, {0.06f, 0.05f}, 0.01f), {0.2f, 0.9f, 1.0f, 1});
        t.Paint(Box({0, -0.12f}, {0.14f, 0.04f}, 0.01f), kBlack);
        for (float x : {-0.07f, 0.0f, 0.07f}) t.Paint(Box({x, -0.12f}, {0.008f, 0.035f}, 0.0f), {0.6f, 0.6f, 0.65f, 1});
    } else if (name == "FaceNinja") {
        // The band goes first; painted after the eyes it would cover them.
        t.Paint(Box({0, 0.08f}, {0.5f, 0.11f}, 0.0f), {0.12f, 0.12f, 0.16f, 1});
        for (float s : {-1.0f, 1.0f}) t.Paint(Ellipse({s * 0.15f, 0.08f}, {0.07f, 0.035f}), kWhite);
        for (float s : {-1.0f, 1.0f}) t.Paint(Circle({s * 0.14f, 0.08f}, 0.025f), kBlack);
    } else if (name == "FaceStar") {
        for (float s : {-1.0f, 1.0f}) t.Paint(Star({s * 0.16f, 0.08f}, 0.1f), {1.0f, 0.85f, 0.1f, 1});
        Smile(t, 0.14f);
    } else {
        // The default face, and any face the catalogue adds without a design of its own.
        Eyes(t);
        Smile(t);
    }
}
}  // namespace

std::vector<AtlasSkin> ReadCatalogue(const std::string& path, const char* list, const char* prefix, int fallbackCount) {
    std::vector<AtlasSkin> skins;
    std::ifstream in(path);
    // The last argument turns parse exceptions off. A missing or malformed file then gives a
    // discarded value, which is not an object, and control falls to the placeholders. A list with
    // no usable entry ends there too.
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_object() && j.contains(list) && j[list].is_array()) {
        for (const auto& s : j[list]) {
            const auto& cs = s.value("CharacterSkin", nlohmann::json::object());
            const auto r = cs.value("skinRect", std::vector<float>{});
            if (r.size() != 4) continue;
            skins.push_back({cs.value("Name", s.value("IdSkin", std::string())), {r[0], r[1], r[2], r[3]}});
        }
        if (!skins.empty()) return skins;
    }
    Engine::Log::Warning("No skins catalogue at {0}; painting {1} placeholder {2} skins", path, fallbackCount, prefix);
    for (int i = 0; i < fallbackCount; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%02d", prefix, i);
        // Four to a row from the bottom up: number 5 lands at (0.25, 0.25). Sixteen fill the
        // square, so fallbackCount should not exceed 16.
        skins.push_back({name, {static_cast<float>(i % 4) * 0.25f, static_cast<float>(i / 4) * 0.25f, 0.25f, 0.25f}});
    }
    return skins;
}

Engine::Image PaintBodyAtlas(const std::vector<AtlasSkin>& skins, int size) {
    Engine::Image image(size, size);
    for (const auto& s : skins) {
        Tile tile(image, s.rect, 1.0f);
        tile.Fill([&](glm::vec2 uv) { return BodyShade(s.name, uv); });
    }
    return image;
}

Engine::Image PaintFaceAtlas(const std::vector<AtlasSkin>& skins, int size) {
    Engine::Image image(size, size);  // transparent: the face shader cuts away what isn't painted
    for (const auto& s : skins) {
        Tile tile(image, s.rect, 1.4f);  // the face patch is 1.4 times wider than high
        PaintFace(tile, s.name);
    }
    return image;
}

bool WriteAtlas(const std::string& dir, const std::string& name, const Engine::Image& image, const std::vector<AtlasSkin>& skins) {
    // The picture goes first, and a failure here returns before the JSON is touched.
    if (!image.WritePng(dir + "/" + name + ".png")) return false;
    nlohmann::json j;
    j["atlasSize"] = image.width;
    j["atlas"] = "characters/" + name + ".png";
    j["rects"] = nlohmann::json::array();
    j["names"] = nlohmann::json::array();
    // Both arrays are filled together, so index i means the same skin in each.
    for (const auto& s : skins) {
        j["rects"].push_back({s.rect.x, s.rect.y, s.rect.z, s.rect.w});
        j["names"].push_back(s.name);
    }
    std::ofstream out(dir + "/" + name + ".json");
    out << j.dump(2) << "\n";
    return static_cast<bool>(out);
}

}  // namespace KerfuzzTools
