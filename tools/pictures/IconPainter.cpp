/*
 * Draws flat icons by stacking signed-distance shapes on a square image, later layers over earlier
 * ones. PaintIcon picks a drawing by searching the picture name for known parts, then builds it
 * directly or through helpers such as Coin, Gem and Chest, which hand shapes and colours to
 * Canvas::Fill. Fill asks the shape for its distance at the centre of each pixel and blends by it.
 * Coordinates are pixels with y growing downwards, and sizes are fractions of the icon's side, so
 * a drawing keeps its proportions at different sizes.
 */
#include "IconPainter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

namespace KerfuzzTools {

namespace {

using Shape = std::function<float(glm::vec2)>;  // signed distance in pixels, negative inside

struct Canvas {
    Engine::Image& img;
    explicit Canvas(Engine::Image& i) : img(i) {}
    // Blends `color` over the canvas where the shape covers it (one pixel of soft edge).
    void Fill(const Shape& shape, glm::vec4 color) {
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const float d = shape({x + 0.5f, y + 0.5f});
                // Coverage falls from 1 at half a pixel inside the outline to 0 at half a pixel
                // outside, so a pixel centre right on the edge gets 0.5.
                const float cover = std::clamp(0.5f - d, 0.0f, 1.0f) * color.a;
                if (cover <= 0) continue;
                uint8_t* p = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
                const float a0 = p[3] / 255.0f;
                // Source-over blending with straight alpha. The weighted colours are divided by
                // the new alpha, so a half-covered pixel on an empty canvas keeps its full colour
                // with alpha 0.5 instead of going dark.
                const float a = cover + a0 * (1 - cover);
                for (int c = 0; c < 3; ++c) {
                    const float src = color[c], dst = p[c] / 255.0f;
                    const float v = a > 0 ? (src * cover + dst * a0 * (1 - cover)) / a : 0;
                    p[c] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
                }
                p[3] = static_cast<uint8_t>(std::lround(a * 255));
            }
    }
};

Shape Circle(glm::vec2 c, float r) { return [=](glm::vec2 p) { return glm::length(p - c) - r; }; }
Shape Ring(glm::vec2 c, float r, float w) { return [=](glm::vec2 p) { return std::abs(glm::length(p - c) - r) - w * 0.5f; }; }
// The half-size includes the rounding: the box is shrunk by the radius, then the distance is grown
// back by it. The radius should not exceed the smaller half-size.
Shape Box(glm::vec2 c, glm::vec2 half, float round = 0) {
    return [=](glm::vec2 p) {
        const glm::vec2 q = glm::abs(p - c) - half + round;
        return glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - round;
    };
}
// A convex polygon (points in order).
Shape Polygon(std::vector<glm::vec2> pts) {
    // The points must go clockwise as seen on screen, so that the edge normals point outwards; in
    // the other order the inside would get positive distances and stay unfilled. Taking the
    // largest edge distance puts a point inside only when it is behind every edge.
    return [pts](glm::vec2 p) {
        float d = -1e9f;
        for (size_t i = 0; i < pts.size(); ++i) {
            const glm::vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
            const glm::vec2 e = b - a;
            const glm::vec2 n = glm::normalize(glm::vec2(e.y, -e.x));
            d = std::max(d, glm::dot(p - a, n));
        }
        return d;
    };
}
Shape Star(glm::vec2 c, float r, float inner) {
    return [=](glm::vec2 p) {
        // Union of the five triangles from the centre: approximate by the polygon's even-odd fill.
        std::vector<glm::vec2> pts;
        // Ten corners 36 degrees apart, alternating between r and r * inner. The first points
        // straight up, because y grows downwards.
        for (int i = 0; i < 10; ++i) {
            const float a = -1.5707963f + i * 3.14159265f / 5;
            const float rr = i % 2 ? r * inner : r;
            pts.push_back(c + glm::vec2(std::cos(a), std::sin(a)) * rr);
        }
        // Distance to the outline with the inside found by winding.
        float best = 1e9f;
        bool inside = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const glm::vec2 a = pts[j], b = pts[i];
            const glm::vec2 e = b - a, w = p - a;
            const float t = std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
            best = std::min(best, glm::length(w - e * t));
            // Each edge crossed by a ray going right from p flips the flag, so an odd number of
            // crossings means inside. The first test also rules out horizontal edges, which keeps
            // the division from meeting zero.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
        return inside ? -best : best;
    };
}
// The minimum joins two circles and a triangle below them. Each circle reaches 0.03 * s past the
// middle, so the lobes overlap without a gap.
Shape Heart(glm::vec2 c, float s) {
    const Shape l = Circle(c + glm::vec2(-0.27f, -0.12f) * s, 0.3f * s);
    const Shape r = Circle(c + glm::vec2(0.27f, -0.12f) * s, 0.3f * s);
    const Shape tip = Polygon({c + glm::vec2(-0.55f, -0.02f) * s, c + glm::vec2(0.55f, -0.02f) * s, c + glm::vec2(0, 0.55f) * s});
    return [=](glm::vec2 p) { return std::min({l(p), r(p), tip(p)}); };
}

constexpr glm::vec4 GOLD{1.0f, 0.78f, 0.2f, 1}, GOLD_DARK{0.82f, 0.52f, 0.08f, 1}, GOLD_LIGHT{1.0f, 0.93f, 0.55f, 1};
constexpr glm::vec4 GEM{0.35f, 0.75f, 1.0f, 1}, GEM_DARK{0.15f, 0.42f, 0.85f, 1}, GEM_LIGHT{0.8f, 0.95f, 1.0f, 1};
constexpr glm::vec4 WOOD{0.62f, 0.38f, 0.18f, 1}, WOOD_DARK{0.42f, 0.24f, 0.1f, 1};

void Coin(Canvas& c, glm::vec2 at, float r) {
    c.Fill(Circle(at + glm::vec2(0, r * 0.08f), r), GOLD_DARK);
    c.Fill(Circle(at, r), GOLD);
    c.Fill(Ring(at, r * 0.78f, r * 0.08f), GOLD_DARK);
    c.Fill(Star(at, r * 0.45f, 0.45f), GOLD_LIGHT);
}
void Gem(Canvas& c, glm::vec2 at, float r) {
    const std::vector<glm::vec2> outline{at + glm::vec2(-0.8f, -0.3f) * r, at + glm::vec2(-0.4f, -0.75f) * r,
                                         at + glm::vec2(0.4f, -0.75f) * r, at + glm::vec2(0.8f, -0.3f) * r,
                                         at + glm::vec2(0, 0.85f) * r};
    c.Fill(Polygon(outline), GEM_DARK);
    c.Fill(Polygon({at + glm::vec2(-0.62f, -0.3f) * r, at + glm::vec2(-0.3f, -0.62f) * r, at + glm::vec2(0.3f, -0.62f) * r,
                    at + glm::vec2(0.62f, -0.3f) * r, at + glm::vec2(0, 0.62f) * r}),
           GEM);
    c.Fill(Polygon({at + glm::vec2(-0.3f, -0.62f) * r, at + glm::vec2(0.05f, -0.62f) * r, at + glm::vec2(-0.3f, -0.3f) * r}), GEM_LIGHT);
}
// The treasure is drawn first so that the chest covers its lower part. A coin centred at 0.42 * s
// with radius 0.16 * s reaches down to 0.58 * s, but the dark strip cuts it off from 0.45 * s.
void Chest(Canvas& c, float s, const std::function<void()>& treasure) {
    treasure();
    c.Fill(Box({s * 0.5f, s * 0.68f}, {s * 0.4f, s * 0.22f}, s * 0.04f), WOOD);
    c.Fill(Box({s * 0.5f, s * 0.5f}, {s * 0.42f, s * 0.05f}, s * 0.02f), WOOD_DARK);
    c.Fill(Box({s * 0.5f, s * 0.62f}, {s * 0.06f, s * 0.08f}, s * 0.02f), GOLD);
}

void Background(Canvas& c, float s, glm::vec4 a, glm::vec4 b) {
    // A rounded tile, lighter at the top: a stack of bands blended from b to a.
    const int bands = 24;
    for (int i = 0; i < bands; ++i) {
        const float t = static_cast<float>(i) / (bands - 1);
        const glm::vec4 col = glm::mix(a, b, t);
        const float top = s * 0.04f + (s * 0.92f) * t;
        // Each band fills the tile from its own top down to the bottom and the next one paints
        // over it, leaving a strip of 0.04 * s visible, about 10 pixels at size 256. The overlap
        // avoids seams between the strips.
        c.Fill([=](glm::vec2 p) { return std::max(Box({s * 0.5f, s * 0.5f}, {s * 0.46f, s * 0.46f}, s * 0.16f)(p), top - p.y); }, col);
    }
}

}  // namespace

bool PaintIcon(const std::string& name, int size, Engine::Image& out) {
    // The image is replaced before the name is looked at, so a false result still changes the
    // caller's image.
    out = Engine::Image(size, size);
    Canvas c(out);
    const float s = static_cast<float>(size);
    const glm::vec2 mid{s * 0.5f, s * 0.5f};
    auto has = [&](const char* part) { return name.find(part) != std::string::npos; };
    if (has("soft_money")) {
        if (has("chest")) Chest(c, s, [&] { Coin(c, {s * 0.35f, s * 0.42f}, s * 0.16f); Coin(c, {s * 0.62f, s * 0.4f}, s * 0.16f); });
        else if (has("pile")) {
            Coin(c, {s * 0.32f, s * 0.62f}, s * 0.2f);
            Coin(c, {s * 0.68f, s * 0.62f}, s * 0.2f);
            Coin(c, {s * 0.5f, s * 0.36f}, s * 0.22f);
        } else Coin(c, mid, s * 0.42f);
        return true;
    }
    if (has("hard_money")) {
        if (has("chest")) Chest(c, s, [&] { Gem(c, {s * 0.36f, s * 0.4f}, s * 0.18f); Gem(c, {s * 0.64f, s * 0.38f}, s * 0.18f); });
        else if (has("pile")) {
            Gem(c, {s * 0.3f, s * 0.62f}, s * 0.22f);
            Gem(c, {s * 0.7f, s * 0.62f}, s * 0.22f);
            Gem(c, {s * 0.5f, s * 0.38f}, s * 0.26f);
        } else Gem(c, mid, s * 0.46f);
        return true;
    }
    if (has("resurrection")) {
        c.Fill(Circle(mid, s * 0.44f), {0.95f, 0.35f, 0.45f, 1});
        c.Fill(Ring(mid, s * 0.38f, s * 0.04f), {1, 0.75f, 0.8f, 1});
        c.Fill(Heart(mid + glm::vec2(0, s * 0.02f), s * 0.5f), {1, 1, 1, 1});
        return true;
    }
    if (has("battle_pass")) {
        c.Fill(Star(mid + glm::vec2(0, s * 0.03f), s * 0.46f, 0.45f), {0.55f, 0.3f, 0.9f, 1});
        c.Fill(Star(mid, s * 0.38f, 0.45f), {0.75f, 0.55f, 1.0f, 1});
        return true;
    }
    // Matched more tightly than the other kinds, because these two letters alone can turn up
    // inside unrelated words.
    if (name == "icons/ad" || has("/ad_") || name == "ad") {
        c.Fill(Box(mid, {s * 0.44f, s * 0.32f}, s * 0.1f), {0.2f, 0.75f, 0.35f, 1});
        c.Fill(Polygon({mid + glm::vec2(-0.12f, -0.17f) * s, mid + glm::vec2(0.2f, 0) * s, mid + glm::vec2(-0.12f, 0.17f) * s}),
               {1, 1, 1, 1});
        return true;
    }
    if (has("back_place_") || has("back_lose")) {
        // Grey is the fallback for a place without a medal in its name. A later match replaces an
        // earlier one, so "lose" has the last word.
        glm::vec4 a{0.75f, 0.75f, 0.8f, 1}, b{0.5f, 0.5f, 0.58f, 1};
        if (has("gold")) a = {1.0f, 0.88f, 0.4f, 1}, b = {0.9f, 0.6f, 0.12f, 1};
        if (has("silver")) a = {0.92f, 0.94f, 0.98f, 1}, b = {0.6f, 0.65f, 0.75f, 1};
        if (has("bronze")) a = {0.95f, 0.7f, 0.45f, 1}, b = {0.65f, 0.38f, 0.2f, 1};
        if (has("lose")) a = {0.6f, 0.6f, 0.66f, 1}, b = {0.38f, 0.36f, 0.44f, 1};
        Background(c, s, a, b);
        return true;
    }
    if (has("icon_lose")) {
        const float w = s * 0.09f;
        auto bar = [&](float sign) {
            return [=](glm::vec2 p) {
                const glm::vec2 q = p - mid;
                // Turns the point by 45 degrees, one way or the other by the sign, so the same
                // lying box gives both strokes of the cross. Its rounding equals its
                // half-thickness, which makes the ends round.
                const glm::vec2 r{(q.x + sign * q.y) * 0.7071f, (q.y - sign * q.x) * 0.7071f};
                return Box({0, 0}, {s * 0.32f, w}, w)(r);
            };
        };
        c.Fill(bar(1), {0.9f, 0.22f, 0.25f, 1});
        c.Fill(bar(-1), {0.9f, 0.22f, 0.25f, 1});
        return true;
    }
    return false;
}

}  // namespace KerfuzzTools
