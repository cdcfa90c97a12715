#pragma once
// What the build-time level generators share: scene data written as JSON objects (rounded numbers,
// boxes with their looks, trigger volumes, groups), colours read from a page, the layers of level
// objects, and the driver that expands every page of a folder into a scene file.
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace KerfuzzTools::SceneData {

using json = nlohmann::json;
using Vec = std::array<double, 3>;
using Color = std::array<double, 4>;

constexpr double kPi = 3.14159265358979323846;
/// Moving obstacles: out of the walkable mesh, which reads layer 0 only.
constexpr int kObstacleLayer = 8;
/// Looks without colliders and trigger volumes.
constexpr int kPropLayer = 9;

inline double R4(double v) {
    const double r = std::round(v * 10000.0) / 10000.0;
    return r == 0.0 ? 0.0 : r;  // no "-0.0" in the data
}
inline json J(const Vec& v) { return json::array({R4(v[0]), R4(v[1]), R4(v[2])}); }
inline json JC(const Color& c) { return json::array({R4(c[0]), R4(c[1]), R4(c[2]), R4(c[3])}); }

inline json Object(const std::string& name, const Vec& position, const Vec& scale = {1, 1, 1},
                   const Vec& rotation = {0, 0, 0}) {
    json o = {{"name", name}, {"position", J(position)}};
    if (rotation != Vec{0, 0, 0}) o["rotation"] = J(rotation);
    if (scale != Vec{1, 1, 1}) o["scale"] = J(scale);
    return o;
}
inline json Renderer(const char* mesh, const Color& color, bool shadows = true) {
    return {{"type", "MeshRenderer"}, {"mesh", mesh}, {"color", JC(color)}, {"castShadows", shadows}};
}
/// A solid box: collider and look.
inline json Block(const std::string& name, const Vec& center, const Vec& size, const Color& color, int layer = 0,
                  const Vec& rotation = {0, 0, 0}) {
    json o = Object(name, center, size, rotation);
    if (layer != 0) o["layer"] = layer;
    o["components"] = json::array({{{"type", "BoxCollider"}}, Renderer("Cube", color)});
    return o;
}
/// An invisible trigger volume carrying `component` (the box is the object's scale).
inline json Trigger(const std::string& name, const Vec& center, const Vec& size, json component) {
    json o = Object(name, center, size);
    o["layer"] = kPropLayer;
    o["components"] = json::array({{{"type", "BoxCollider"}, {"isTrigger", true}}, std::move(component)});
    return o;
}
inline json Group(const std::string& name, json children) {
    json g = Object(name, {0, 0, 0});
    g["children"] = std::move(children);
    return g;
}
inline Color ReadColor(const json& j, const Color& fallback) {
    if (!j.is_array() || j.size() < 3) return fallback;
    return {j[0].get<double>(), j[1].get<double>(), j[2].get<double>(), j.size() > 3 ? j[3].get<double>() : 1.0};
}
inline Color Mix(const Color& a, const Color& b, double t) {
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t, 1.0};
}

/// The level's sun, carrying the sky and ambient colours of the page's "sky" ("top", "horizon",
/// "bottom", "ambient").
inline json Sun(const json& page, const Vec& at) {
    const json sky = page.value("sky", json::object());
    json environment = {{"type", "RenderEnvironment"},
                        {"skyTop", JC(ReadColor(sky.value("top", json()), {0.3, 0.55, 0.95, 1}))},
                        {"skyHorizon", JC(ReadColor(sky.value("horizon", json()), {0.8, 0.9, 1, 1}))},
                        {"skyBottom", JC(ReadColor(sky.value("bottom", json()), {0.55, 0.75, 0.9, 1}))},
                        {"ambientLight", JC(ReadColor(sky.value("ambient", json()), {0.5, 0.5, 0.56, 1}))}};
    json sun = Object("Sun", at, {1, 1, 1}, {50, -30, 0});
    sun["components"] = json::array({{{"type", "Light"},
                                      {"color", JC(Color{1, 0.96, 0.9, 1})},
                                      {"intensity", 1.1},
                                      {"shadows", true},
                                      {"shadowStrength", 0.55},
                                      {"shadowDistance", 60}},
                                     environment});
    return sun;
}

/// Expands every page <Name>.json of `argv[1]` into `argv[2]`/scenes/<scene>.json (the page's
/// "scene", by default Level_<Name>); `summary` describes a written scene in one line. The exit code:
/// 0, 1 when a page failed or none was found, 2 on bad arguments.
using Expander = std::function<json(const json& page, std::vector<std::string>& errors)>;
inline int ExpandPages(int argc, char** argv, const char* what, const Expander& expand,
                       const std::function<std::string(const json&)>& summary) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s %s_DIR OUTPUT_DIR\n", argv[0], what);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path out = fs::path(argv[2]) / "scenes";
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "can't create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(argv[1], ec))
        if (entry.path().extension() == ".json") pages.push_back(entry.path());
    if (ec || pages.empty()) {
        std::fprintf(stderr, "no pages in %s\n", argv[1]);
        return 1;
    }
    int failures = 0;
    for (const fs::path& path : pages) {
        json page;
        try {
            std::ifstream in(path);
            page = json::parse(in);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
            ++failures;
            continue;
        }
        const std::string stem = path.stem().string();
        if (!page.contains("name")) page["name"] = stem;
        const std::string scene = page.value("scene", "Level_" + stem);
        std::vector<std::string> errors;
        const json data = expand(page, errors);
        if (!errors.empty()) {
            for (const auto& e : errors) std::fprintf(stderr, "%s: %s\n", path.c_str(), e.c_str());
            ++failures;
            continue;
        }
        std::ofstream(out / (scene + ".json")) << data.dump(1) << "\n";
        std::printf("%s: %s, %s\n", stem.c_str(), scene.c_str(), summary(data).c_str());
    }
    return failures ? 1 : 0;
}

}  // namespace KerfuzzTools::SceneData
