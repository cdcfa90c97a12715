/*
 * Turns a short JSON page describing an arena into a full scene description: objects with
 * colliders, renderers, triggers and a level controller whose fields point at the other objects.
 * Expand picks one builder by the page's kind; each builder reads its numbers with defaults,
 * checks them, lays out the floor, start places and game pieces, and closes with a sun and far
 * scenery. Objects refer to one another by slash-separated name paths written as plain strings, so
 * renaming an object means changing each path that mentions it. Problems are appended to a shared
 * error list rather than thrown, and one entry there makes Expand drop the whole result. The same
 * page gives the same output, since the scenery's randomness is seeded from the arena's size.
 */
#include "Arena.h"

#include "../scenegen/SceneData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace KerfuzzTools {

namespace {

using namespace SceneData;

// Builds a purely visual object: the component list holds a renderer and no collider, so nothing
// collides with it. Pieces that must be stood on or bumped into need Block or a collider of their
// own.
json Prop(const std::string& name, const char* mesh, const Vec& center, const Vec& size, const Color& color,
          bool shadows = false) {
    json o = Object(name, center, size);
    o["layer"] = kPropLayer;
    o["components"] = json::array({Renderer(mesh, color, shadows)});
    return o;
}
/// A prism of `sides` corners round the vertical axis, corner radius `radius`, from y0 to y1, as a
/// triangle mesh collider (corner 0 on +x, like the HexPrism and Cylinder meshes).
json PrismCollider(int sides, double radius, double y0, double y1) {
    // Vertex 0 is the top centre and 1 the bottom centre, followed by the top ring and then the
    // bottom ring. For 6 sides that is 2 to 7 on top and 8 to 13 below, 14 vertices in all. The
    // index arithmetic further down relies on this order.
    json vertices = json::array(), indices = json::array();
    vertices.push_back(J({0, y1, 0}));
    vertices.push_back(J({0, y0, 0}));
    for (double y : {y1, y0})
        for (int i = 0; i < sides; ++i) {
            // Corners advance towards negative z. Together with the index order below, this makes
            // the triangles face outwards by the right-hand rule; flipping the sign of z alone
            // would turn the prism inside out.
            const double a = 2 * kPi * i / sides;
            vertices.push_back(J({radius * std::cos(a), y, -radius * std::sin(a)}));
        }
    for (int i = 0; i < sides; ++i) {
        // a and b are neighbouring top corners, c and d the corners beneath them. The remainder
        // closes the ring: with 6 sides and i = 5, a = 7, b wraps to 2, c = 13 and d = 8.
        const int a = 2 + i, b = 2 + (i + 1) % sides;
        const int c = a + sides, d = b + sides;
        // Four triangles per side: a slice of the top cap, a slice of the bottom cap, and two that
        // make up the side face. A hexagon gets 24 triangles, or 72 indices.
        for (int k : {0, a, b, 1, d, c, a, c, b, b, c, d}) indices.push_back(k);
    }
    return {{"type", "MeshCollider"}, {"vertices", vertices}, {"indices", indices}};
}

/// Far scenery for colour and depth: a ground far below, islands and clouds round the level.
json Scenery(const json& page, double reach, double low, double high, const std::vector<Color>& palette) {
    // `reach` is the level's horizontal extent from the origin, and `low` and `high` bound it
    // vertically. Everything here is placed relative to these and made with Prop, so the scenery
    // has no colliders. The palette must not be empty, because its size is used as a divisor.
    json out = json::array();
    const Color ground = ReadColor(page.value("ground", json()), {0.35, 0.75, 0.55, 1});
    out.push_back(Prop("Ground", "Cube", {0, low - 60, 0}, {900, 1, 900}, ground));
    // Seeding from the reach keeps the scenery the same from run to run while arenas of different
    // size get different layouts. A reach of 14 adds 140 to the constant; differences below a
    // tenth may vanish in the cast.
    uint32_t seed = 7654321u + static_cast<uint32_t>(reach * 10);
    // A linear congruential generator that relies on unsigned 32-bit wrap-around, which is well
    // defined. Dropping the low 8 bits leaves 24, and dividing by 2 to the 24th gives a value from
    // 0 up to but not including 1. Each call advances the shared seed, so adding, removing or
    // reordering a call changes everything drawn after it.
    auto rnd = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0;
    };
    for (int i = 0; i < 18; ++i) {
        // Island centres lie from 25 to 85 beyond the reach. The widest island is just under 18
        // across, so even the nearest keeps about 16 clear of the level.
        const double a = rnd() * 2 * kPi, d = reach + 25 + rnd() * 60;
        // The height runs from 20 below the lowest point to 5 above the highest. With low -2 and
        // high 0 that is -22 to 5.
        const double y = low - 20 + rnd() * (high - low + 25);
        const double size = 3 + rnd() * 6;
        const Color c = palette[static_cast<size_t>(i) % palette.size()];
        out.push_back(Prop("Island" + std::to_string(i), "Cylinder", {d * std::cos(a), y, d * std::sin(a)},
                           {size * 2, size * 0.5, size * 2}, Mix(c, {1, 1, 1, 1}, 0.15)));
        // The cap's centre sits on the island's upper face: a cylinder scaled by half of `size` in
        // y reaches that far above its own centre. Moving one without the other would leave the
        // cap floating or buried.
        out.push_back(Prop("IslandTop" + std::to_string(i), "Sphere", {d * std::cos(a), y + size * 0.5, d * std::sin(a)},
                           {size * 1.4, size * 0.8, size * 1.4}, Mix(ground, {1, 1, 1, 1}, 0.1)));
    }
    for (int i = 0; i < 14; ++i) {
        // Clouds may start nearer than islands, at 20 beyond the reach, because they hang at least
        // 14 above the level's top and cannot cut into the play area.
        const double a = rnd() * 2 * kPi, d = reach + 20 + rnd() * 70;
        const double size = 6 + rnd() * 8;
        out.push_back(Prop("Cloud" + std::to_string(i), "Sphere", {d * std::cos(a), high + 14 + rnd() * 20, d * std::sin(a)},
                           {size * 2.2, size * 0.7, size}, {1, 1, 1, 1}));
    }
    return out;
}

// Reads the page's colours and falls back to three built-in ones when the list is absent or empty.
// The result therefore has at least one entry, which callers depend on when they take palette[0]
// or a remainder by its size.
std::vector<Color> Palette(const json& page) {
    std::vector<Color> palette;
    for (const auto& c : page.value("palette", json::array())) palette.push_back(ReadColor(c, {1, 1, 1, 1}));
    if (palette.empty()) palette = {{0.35, 0.8, 0.95, 1}, {0.98, 0.45, 0.55, 1}, {0.99, 0.85, 0.3, 1}};
    return palette;
}

// ---- hexagon floors --------------------------------------------------------------------------------

/// Axial coordinates of a flat-topped hexagon grid.
struct Hex {
    // The third hexagon axis is implied as -q - r, which is why Distance also looks at the sum of
    // the two differences.
    int q, r;
    // Orders by q, then r. The set of cells needs a strict order, and the start places use it to
    // break ties, so the output comes out in the same sequence each time.
    bool operator<(const Hex& o) const { return q != o.q ? q < o.q : r < o.r; }
};
// Number of steps between two tiles. From (2, -1) to the centre the sum is 2 + 1 + 1 = 4, giving
// 2. The sum is even for any pair, so the halving loses nothing.
int Distance(const Hex& a, const Hex& b) {
    const int dq = a.q - b.q, dr = a.r - b.r;
    return (std::abs(dq) + std::abs(dr) + std::abs(dq + dr)) / 2;
}
// The name is also the last part of the paths by which tiles refer to their neighbours and to
// their own Mesh and Touch children, so all of them must go through this function. The underscore
// keeps (1, 12) and (11, 2) apart.
std::string TileName(const Hex& h) { return "H" + std::to_string(h.q) + "_" + std::to_string(h.r); }

// Builds the falling-tile level. Each floor is written as an inactive template, and the controller
// receives the templates' names, the parent for the floors and the nav mesh surface to build. Bad
// numbers add one message and return a null value before any layout is done.
json Hexagons(const json& page, std::vector<std::string>& errors) {
    const int floors = page.value("floors", 3);
    const int rings = page.value("rings", 6);
    const int growth = page.value("ringsGrowth", 1);  // each floor below one ring wider: falls off the rim land too
    const double radius = page.value("tileRadius", 1.1);
    const double gap = page.value("tileGap", 0.06);
    const double height = page.value("tileHeight", 0.5);
    const double spacing = page.value("floorSpacing", 5.0);
    const double deactivate = page.value("deactivateTime", 1.0);
    // By default starts keep one ring away from the top floor's rim. With a single ring this
    // becomes 0, leaving just the centre tile.
    const int startRings = page.value("startRings", rings - 1);
    // A gap as large as the radius would leave tiles with no size, and more start rings than floor
    // rings would put starts over empty air.
    if (floors < 1 || rings < 1 || radius <= gap || spacing < 3.0 || startRings < 0 || startRings > rings) {
        errors.push_back("floors >= 1, rings >= 1, tileRadius > tileGap, floorSpacing >= 3, 0 <= startRings <= rings");
        return {};
    }
    const std::vector<Color> palette = Palette(page);
    // The grid uses the full radius while collider and mesh use this smaller one. At the defaults,
    // neighbouring centres are 1.905 apart and a tile is 1.801 across its flats, leaving a slit of
    // about 0.10.
    const double tile = radius - gap;

    json objects = json::array();
    json templates = json::array();
    for (int f = 0; f < floors; ++f) {
        // Floor 0 is the top one. The defaults give 6, 7 and 8 rings with walking surfaces at
        // heights 0, -5 and -10.
        const int n = rings + f * growth;
        const double top = -f * spacing;
        const std::string floorName = "HexFloor" + std::to_string(f);
        std::set<Hex> cells;
        // The loops cover a rhombus of coordinates and the distance test trims it to a hexagon of
        // 3n(n + 1) + 1 cells, which is 127 for n = 6.
        for (int q = -n; q <= n; ++q)
            for (int r = -n; r <= n; ++r)
                if (Distance({q, r}, {0, 0}) <= n) cells.insert({q, r});
        // The floor object stays at the origin and its tiles carry the real height. It is inactive
        // because it is a template named in the controller's `hexPrefabs`.
        json floor = Object(floorName, {0, 0, 0});
        floor["active"] = false;
        floor["children"] = json::array();
        const Color base = palette[static_cast<size_t>(f) % palette.size()];
        for (const Hex& h : cells) {
            // Columns are 1.5 radii apart and each shifts the next by half a tile, so q / 2.0 has
            // to be a floating-point division. At the default radius tile (1, 0) lands at x 1.65,
            // z 0.953, which is 1.905 from the centre like any other neighbour.
            const double x = 1.5 * radius * h.q;
            const double z = std::sqrt(3.0) * radius * (h.r + h.q / 2.0);
            // Neighbours from the layout: the six touching tiles a bot steps to, the twelve of the ring
            // beyond it reaches with a jump.
            json steps = json::array(), jumps = json::array();
            // Searching this floor's own cells means rim tiles simply list fewer neighbours, and
            // no path can name a tile that does not exist. The cost grows with the square of the
            // tile count.
            for (const Hex& o : cells) {
                const int d = Distance(h, o);
                if (d == 1) steps.push_back(floorName + "/" + TileName(o));
                if (d == 2) jumps.push_back(floorName + "/" + TileName(o));
            }
            // Lightens tiles whose q - r is a multiple of 3. A step to a neighbour changes q - r
            // by 1 or 2 either way, so two lightened tiles never touch. Negative differences work
            // too, because a zero remainder has no sign to worry about.
            const double shade = 0.12 * ((h.q - h.r) % 3 == 0 ? 1 : 0);
            // The centre goes half a height below the surface, so the walkable face lies exactly
            // at `top`.
            json t = Object(TileName(h), {x, top - height / 2, z});
            t["components"] = json::array({PrismCollider(6, tile, -height / 2, height / 2),
                                           {{"type", "Hexagon"},
                                            {"mesh", floorName + "/" + TileName(h) + "/Mesh"},
                                            {"triggerHelper", floorName + "/" + TileName(h) + "/Touch"},
                                            {"deactivateTime", deactivate},
                                            {"_step_pathes", steps},
                                            {"_jump_pathes", jumps}}});
            // The mesh is scaled to the corner-to-corner width, while the collider above was given
            // the corner radius directly. Both must come from `tile` for the visible edge to match
            // the solid one.
            json look = Object("Mesh", {0, 0, 0}, {2 * tile, height, 2 * tile});
            look["layer"] = kPropLayer;
            look["components"] = json::array({Renderer("HexPrism", Mix(base, {1, 1, 1, 1}, shade))});
            // The bot's body centre passes through this when it walks onto the tile.
            json touch = Trigger("Touch", {0, height / 2 + 0.9, 0}, {tile, 0.8, tile}, {{"type", "HexTriggerHelper"}});
            // Measured from the tile's surface, the touch volume spans 0.5 to 1.3, round the
            // middle of an agent 1.8 high. It is narrower than the tile, so an agent is well over
            // the tile before its centre enters.
            t["children"] = json::array({look, touch});
            floor["children"].push_back(t);
        }
        templates.push_back(floor);
    }
    for (json& t : templates) objects.push_back(t);

    // Start positions on the top floor's inner tiles, centre outwards, on every third tile ((q - r) a
    // multiple of 3): no two are neighbours, so everyone has tiles of their own to step to at the start.
    json starts = json::array();
    // Paired with the ring number so that sorting puts the centre first and then works outwards.
    // With the default 5 start rings this yields 31 places: 1, then 6 each on rings 2, 3 and 4,
    // and 12 on ring 5.
    std::vector<std::pair<int, Hex>> order;
    for (int q = -startRings; q <= startRings; ++q)
        for (int r = -startRings; r <= startRings; ++r)
            if (Distance({q, r}, {0, 0}) <= startRings && ((q - r) % 3 + 3) % 3 == 0)
                order.push_back({Distance({q, r}, {0, 0}), {q, r}});
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
    // The same grid formula as for the tiles, so each start is over a tile's centre; change both
    // together. The height of 0.05 puts it just above the top floor's surface at 0.
    for (const auto& [d, h] : order)
        starts.push_back(J({1.5 * radius * h.q, 0.05, std::sqrt(3.0) * radius * (h.r + h.q / 2.0)}));

    // The lowest floor's ring count, and from it the x extent out to the last corner: 1.5 x 1.1 x
    // 8 + 1.1 = 14.3 at the defaults.
    const int widest = rings + (floors - 1) * growth;
    const double reach = 1.5 * radius * widest + radius;
    const double bottom = -(floors - 1) * spacing;
    // This parent starts without children and is both the `floorParent` and the `navMeshBuilder`
    // in the controller below. Building on start is switched off, since at load the floors exist
    // only as inactive templates outside it.
    json floorsRoot = Object("Floors", {0, 0, 0});
    floorsRoot["components"] = json::array({{{"type", "NavMeshSurface"},
                                             {"layerMask", 1 << kFloorLayer},
                                             {"buildOnStart", false},
                                             {"agentRadius", 0.4},
                                             {"agentHeight", 1.8},
                                             {"agentClimb", 0.45},
                                             {"agentSlope", 40}}});
    objects.push_back(floorsRoot);

    json hex = Group("Hex", json::array());
    // The fall volume lies 8 below the lowest floor and reaches well past the rim, so someone who
    // drifts sideways while dropping still meets it.
    hex["children"].push_back(Trigger("Fall", {0, bottom - 8, 0}, {reach * 2 + 80, 3, reach * 2 + 80}, {{"type", "FallCollider"}}));
    // Centred halfway down the stack and 8 taller than it, this volume reaches 4 above the top
    // floor and 4 below the bottom one: from 4 to -14 at the defaults.
    hex["children"].push_back(Trigger("Cloud", {0, bottom / 2, 0}, {reach * 2 + 6, -bottom + 8, reach * 2 + 6},
                                      {{"type", "HexonsLevelCloud"}, {"surface", "Floors"}}));
    objects.push_back(hex);

    // Top floor first, and spelled exactly like the template names given in the floor loop.
    json hexPrefabs = json::array();
    for (int f = 0; f < floors; ++f) hexPrefabs.push_back("HexFloor" + std::to_string(f));
    // No HUD of its own: the controller brings the standard one.
    json controller = Object("LevelController", {0, 0, 0});
    controller["components"] = json::array({{{"type", "HexLevelController"},
                                             {"fallCollider", "Hex/Fall"},
                                             {"startPositions", starts},
                                             {"hexPrefabs", hexPrefabs},
                                             {"floorParent", "Floors"},
                                             {"navMeshBuilder", "Floors"}}});
    objects.push_back(controller);
    objects.push_back(Sun(page, {0, 20, 0}));
    objects.push_back(Group("Scenery", Scenery(page, reach, bottom, 0, palette)));
    // Besides the objects, the result carries a short summary. `startPositions` is a count here,
    // whereas the controller's field of the same name holds the list itself.
    return {{"generatedFrom", page.value("name", "")},
            {"kind", "hexagon"},
            {"startPositions", starts.size()},
            {"floors", floors},
            {"objects", objects}};
}

// ---- party arena -----------------------------------------------------------------------------------

json Obstacle(const json& kind, int index, double radius, std::vector<std::string>& errors) {
    // Makes one inactive obstacle template whose parts are built round the origin, thin along x
    // and spread along z, standing on height 0. The body is kinematic, so its motion is not driven
    // by forces. An unknown shape adds an error and still returns an object without parts, which
    // Expand then discards with everything else.
    const std::string shape = kind.value("shape", "");
    const Color color = ReadColor(kind.value("color", json()), {0.95, 0.3, 0.35, 1});
    // Index plus shape gives names such as Obstacle0gate. The index keeps two obstacles of the
    // same shape apart, and Party reads this name back to build the template's path.
    json o = Object("Obstacle" + std::to_string(index) + shape, {0, 0, 0});
    o["active"] = false;
    o["layer"] = kObstacleLayer;
    o["components"] = json::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                                   {{"type", "PartyObstacle"},
                                    {"moveSpeed", kind.value("moveSpeed", 2.0)},
                                    {"rotateSpeed", kind.value("rotateSpeed", 50.0)}}});
    const double h = kind.value("height", 1.4);
    json parts = json::array();
    if (shape == "halfWall") {
        // A wall across one side of the path: the other side is the way out.
        const double side = kind.value("side", 1.0);
        // The wall is measured inwards from the rim. With radius 14 and cover 0.55 it is 7.7 long
        // and spans z from 6.3 to 14; a `side` of -1 mirrors it to the other half.
        const double len = radius * kind.value("cover", 0.55);
        parts.push_back(Block("Wall", {0, h / 2, side * (radius - len / 2)}, {1.0, h, len}, color, kObstacleLayer));
    } else if (shape == "gate") {
        // Two blocks with a gap in the middle.
        const double gapWidth = kind.value("gap", 4.0);
        // Each block fills the distance from the gap's edge to the radius. For radius 14 and a gap
        // of 4 they are 12 long and centred at 8 on either side, covering 2 to 14.
        const double len = radius - gapWidth / 2;
        for (int s : {-1, 1})
            parts.push_back(Block(s < 0 ? "Left" : "Right", {0, h / 2, s * (gapWidth / 2 + len / 2)}, {1.0, h, len}, color,
                                  kObstacleLayer));
    } else if (shape == "spinner") {
        // A bar turning about its centre as the path's rotations turn.
        const double len = kind.value("length", radius * 0.9);
        // At the default height of 1.4 the bar fills 0.3 to 1.1 above the floor, while the hub
        // below takes the full height. The default length is nine tenths of the radius, 12.6 for a
        // radius of 14.
        parts.push_back(Block("Bar", {0, h / 2, 0}, {0.8, 0.8, len}, color, kObstacleLayer));
        parts.push_back(Block("Hub", {0, h / 2, 0}, {1.4, h, 1.4}, Mix(color, {1, 1, 1, 1}, 0.5), kObstacleLayer));
    } else if (shape == "block") {
        const double width = kind.value("width", 4.0), z = kind.value("offset", 0.0);
        parts.push_back(Block("Block", {0, h / 2, z}, {2.0, h, width}, color, kObstacleLayer));
    } else {
        errors.push_back("obstacle " + std::to_string(index) + ": unknown shape '" + shape + "'");
    }
    o["children"] = parts;
    return o;
}

// Builds a round arena crossed by moving obstacles, with optional cannons round it. A radius that
// is too small stops the work at once; later problems are added to the list and the building goes
// on, so one run can report several of them.
json Party(const json& page, std::vector<std::string>& errors) {
    const double radius = page.value("radius", 14.0);
    const int rows = page.value("startRings", 5);
    const std::vector<Color> palette = Palette(page);
    if (radius < 6) {
        errors.push_back("radius must be at least 6");
        return {};
    }
    json objects = json::array();

    // The arena: a disc on the walkable layer.
    json arena = Object("Arena", {0, 0, 0});
    arena["components"] = json::array({{{"type", "NavMeshSurface"},
                                        {"layerMask", 1 << kFloorLayer},
                                        {"agentRadius", 0.4},
                                        {"agentHeight", 1.8},
                                        {"agentClimb", 0.45},
                                        {"agentSlope", 40}}});
    // The collider is a unit shape, radius 0.5 and height -1 to 1, which the object's scale
    // stretches along with the mesh. Centred at -0.25 with a y scale of 0.25, the disc spans -0.5
    // to 0, so people walk at height 0.
    json disc = Object("Disc", {0, -0.25, 0}, {2 * radius, 0.25, 2 * radius});
    disc["components"] = json::array({PrismCollider(48, 0.5, -1, 1), Renderer("Cylinder", palette[0])});
    // Slightly wider than the disc and with its top at -0.05, so it shows as a border without
    // covering the floor. As a Prop it adds no ground to stand on.
    json rim = Prop("Rim", "Cylinder", {0, -0.3, 0}, {2 * radius + 0.6, 0.25, 2 * radius + 0.6}, {1, 1, 1, 1}, true);
    json stripes = json::array();
    // Each ring is smaller and 0.001 higher than the one before, with tops at 0.006, 0.007 and
    // 0.008. The steps keep the coloured faces from lying in one plane and flickering. For radius
    // 14 the ring radii are 10.92, 7.84 and 4.76.
    for (int i = 1; i < 4; ++i) {
        const double r = radius * (1 - i * 0.22);
        stripes.push_back(Prop("Ring" + std::to_string(i), "Cylinder", {0, -0.245 + 0.001 * i, 0}, {2 * r, 0.25, 2 * r},
                               palette[static_cast<size_t>(i) % palette.size()]));
    }
    arena["children"] = json::array({disc, rim, Group("Stripes", stripes)});
    objects.push_back(arena);

    // Start positions: rings round the centre, as many as the page asks for (at least 60 by default).
    json starts = json::array();
    const int wanted = page.value("startCount", 64);
    // Ring 0 holds one place and ring n holds 6n + 2, ending 2 short of the rim. With the
    // defaults, rings 0 to 3 give 1 + 8 + 14 + 20 = 43 and the fourth is cut off after 21 to make
    // 64.
    for (int ring = 0; static_cast<int>(starts.size()) < wanted && ring <= rows; ++ring) {
        const double r = ring * (radius - 2.0) / rows;
        const int count = ring == 0 ? 1 : 6 * ring + 2;
        for (int k = 0; k < count && static_cast<int>(starts.size()) < wanted; ++k) {
            // Odd rings are turned by half a step so that their places do not line up with those
            // of the rings beside them.
            const double a = 2 * kPi * (k + 0.5 * (ring % 2)) / count;
            starts.push_back(J({r * std::cos(a), 0.05, r * std::sin(a)}));
        }
    }
    if (static_cast<int>(starts.size()) < wanted) errors.push_back("the start rings hold fewer positions than startCount");

    // The obstacles' path: from beyond one rim across to beyond the other, turning on the way.
    json path = Group("Path", json::array());
    json wayPoints = json::array();
    const json points = page.value("path", json::array());
    if (!points.is_array() || points.size() < 2) errors.push_back("the path needs at least two points [x, z, yaw]");
    // A malformed point is reported and skipped, so several bad points show up in one run. A point
    // of the right size that holds something other than numbers makes get throw instead.
    for (size_t i = 0; i < points.size(); ++i) {
        const json& p = points[i];
        if (!p.is_array() || p.size() != 3) {
            errors.push_back("path point " + std::to_string(i) + " must be [x, z, yaw]");
            continue;
        }
        const std::string name = "W" + std::to_string(i);
        // The page's pair is x and z on the floor; the third number becomes the turn about the
        // vertical axis. The object's position in the Party/Path group has to agree with the path
        // stored on the next line.
        path["children"].push_back(Object(name, {p[0].get<double>(), 0, p[1].get<double>()}, {1, 1, 1}, {0, p[2].get<double>(), 0}));
        wayPoints.push_back("Party/Path/" + name);
    }

    json templates = Group("Templates", json::array());
    json kinds = json::array();
    const json obstacles = page.value("obstacles", json::array());
    if (!obstacles.is_array() || obstacles.empty()) errors.push_back("the arena needs obstacles");
    for (size_t i = 0; i < obstacles.size(); ++i) {
        json o = Obstacle(obstacles[i], static_cast<int>(i), radius, errors);
        // The path repeats the group names used when the scene is put together below, so Party and
        // Templates cannot be renamed on their own.
        kinds.push_back("Party/Templates/" + o["name"].get<std::string>());
        templates["children"].push_back(o);
    }

    // Cannons round the rim, firing fruit across.
    json cannons = json::array();
    const int cannonCount = page.value("cannons", 0);
    for (int i = 0; i < cannonCount; ++i) {
        // The quarter step keeps the first cannon off the x axis: four cannons stand at 22.5,
        // 112.5, 202.5 and 292.5 degrees. With no cannons the loop body, and so the division, is
        // not reached.
        const double a = 2 * kPi * (i + 0.25) / cannonCount;
        // At 2.4 beyond the radius the 3.2-wide pedestals stay clear of the walkable disc at any
        // angle.
        const double cx = (radius + 2.4) * std::cos(a), cz = (radius + 2.4) * std::sin(a);
        // Facing the centre: yaw of the direction (-cx, -cz).
        double yaw = std::atan2(-cx, -cz) * 180 / kPi;
        // Brings the yaw into 0 to 360. The cannon at 22.5 degrees first gets -112.5, which
        // becomes 247.5. The sweep limits are then taken 25 to each side without wrapping, so the
        // lower one stays below the upper even near 0.
        if (yaw < 0) yaw += 360;
        const std::string name = "Cannon" + std::to_string(i);
        cannons.push_back(Block(name + "Pedestal", {cx, -0.5, cz}, {3.2, 1, 3.2}, {1, 1, 1, 1}, kObstacleLayer));
        json cannon = Object(name, {cx, 0.9, cz}, {1, 1, 1}, {0, yaw, 0});
        cannon["layer"] = kObstacleLayer;
        // The spawn point's path starts with a dot, so it is relative to the cannon itself; each
        // cannon has its own child named Muzzle. The other paths in this builder start from a root
        // object.
        cannon["components"] = json::array({{{"type", "Cannon"},
                                             {"rotateVector", J({0, 1, 0})},
                                             {"minAngle", yaw - 25},
                                             {"maxAngle", yaw + 25},
                                             {"rotateSpeed", 0.008},
                                             {"fruitSpawnPoint", "./Muzzle"},
                                             {"force", page.value("cannonForce", 15.0)},
                                             {"minSpawnPeriod", page.value("cannonMinPeriod", 3.0)},
                                             {"maxSpawnPeriod", page.value("cannonMaxPeriod", 6.0)}}});
        json base = Prop("Base", "Cylinder", {0, -0.4, 0}, {1.8, 0.5, 1.8}, {0.85, 0.2, 0.35, 1});
        json barrel = Prop("Barrel", "Cylinder", {0, 0.3, 0.5}, {1.1, 1.0, 1.1}, {0.2, 0.2, 0.25, 1});
        // Tips the upright cylinder by 80 degrees so that it lies nearly flat along the cannon's z
        // axis, the direction the yaw above aims at the centre and the one in which the muzzle is
        // offset.
        barrel["rotation"] = J({80, 0, 0});
        json muzzle = Object("Muzzle", {0, 0.5, 2.0});
        cannon["children"] = json::array({base, barrel, muzzle});
        cannons.push_back(cannon);
    }

    json party = Group("Party", json::array());
    // Spans -11.5 to -8.5. The fruit volume added below covers -14.5 to -11.5, so the two stack
    // without overlapping, and whatever drops passes this one first.
    party["children"].push_back(Trigger("Fall", {0, -10, 0}, {radius * 2 + 120, 3, radius * 2 + 120}, {{"type", "FallCollider"}}));
    // Fruits that leave the arena go back to the cannons' pool.
    if (cannonCount > 0)
        party["children"].push_back(Trigger("FruitDrop", {0, -13, 0}, {radius * 2 + 120, 3, radius * 2 + 120}, {{"type", "DropTrigger"}}));
    party["children"].push_back(path);
    party["children"].push_back(templates);
    // Left empty on purpose: it is the `obstacleParrent` the controller is given, and it has to
    // exist under this name.
    party["children"].push_back(Group("Obstacles", json::array()));
    objects.push_back(party);
    if (!cannons.empty()) objects.push_back(Group("Cannons", cannons));

    // Handed to the controller's `spawnTimeDifficly` as it stands, a list of number pairs. Nothing
    // here checks its shape, so a badly formed curve on the page adds no error.
    json curve = page.value("curve", json::array({json::array({0, 25}), json::array({90, 8})}));
    // No HUD of its own: the controller brings the standard one.
    json controller = Object("LevelController", {0, 0, 0});
    // Every path here must match an object made above: Party/Fall, Party/Obstacles, the way points
    // and the templates. `spawnTimeDifficly` and `obstacleParrent` are spelled this way in the
    // data and count as keys.
    controller["components"] = json::array({{{"type", "PartyLevelController"},
                                             {"fallCollider", "Party/Fall"},
                                             {"startPositions", starts},
                                             {"wayPoints", wayPoints},
                                             {"obstaclePrefabs", kinds},
                                             {"obstacleParrent", "Party/Obstacles"},
                                             {"spawnTimeDifficly", {{"keys", curve}}}}});
    objects.push_back(controller);
    objects.push_back(Sun(page, {0, 20, 0}));
    objects.push_back(Group("Scenery", Scenery(page, radius, -2, 0, palette)));
    return {{"generatedFrom", page.value("name", "")},
            {"kind", "party"},
            {"startPositions", starts.size()},
            {"objects", objects}};
}

// ---- crown tag -------------------------------------------------------------------------------------

json CrownArena(const json& page, std::vector<std::string>& errors) {
    // Builds a round arena with pillars, start places, way points and one object per crown. The
    // early check covers only the values the layout cannot do without; ring problems found later
    // are collected and the building continues.
    const double radius = page.value("radius", 15.0);
    const int crowns = page.value("crowns", 3);
    const int pillars = page.value("pillars", 8);
    const double pillarRing = page.value("pillarRing", radius - 3.0);
    const std::vector<Color> palette = Palette(page);
    if (radius < 8 || crowns < 1 || pillars < 0) {
        errors.push_back("radius >= 8, crowns >= 1, pillars >= 0");
        return {};
    }
    json objects = json::array();
    objects.push_back(Sun(page, {0, 10, 0}));

    // The arena: a round floor on the walkable layer, pillars to run round.
    json level = Object("Level", {0, 0, 0});
    level["components"] = json::array({{{"type", "NavMeshSurface"},
                                        {"layerMask", 1 << kFloorLayer},
                                        {"agentRadius", 0.4},
                                        {"agentHeight", 1.8},
                                        {"agentClimb", 0.45},
                                        {"agentSlope", 40}}});
    const Color floorColor = ReadColor(page.value("floor", json()), {0.98, 0.7, 0.35, 1});
    // Look and collision are separate objects here. The mesh is centred at -1 with a y scale of 1
    // and spans -2 to 0, and the unscaled collider below is given those same bounds and radius
    // directly. Changing the floor's size means changing both.
    json look = Prop("Arena", "Cylinder", {0, -1, 0}, {2 * radius, 1, 2 * radius}, floorColor, true);
    json floor = Object("ArenaFloor", {0, 0, 0});
    floor["components"] = json::array({PrismCollider(64, radius, -2, 0)});
    level["children"] = json::array({look, floor});
    for (int i = 0; i < pillars; ++i) {
        const double a = 2 * kPi * i / pillars;
        // Centred at 1 with a y scale of 2, a pillar runs from -1 to 3. The part below 0 is sunk
        // in the floor, so the capsule's rounded lower end does not show at ground level.
        json pillar = Object("Pillar" + std::to_string(i), {pillarRing * std::cos(a), 1, pillarRing * std::sin(a)}, {1.5, 2, 1.5});
        pillar["components"] = json::array({{{"type", "CapsuleCollider"}, {"radius", 0.5}, {"height", 2.0}},
                                            Renderer("Cylinder", palette[static_cast<size_t>(i) % palette.size()])});
        level["children"].push_back(pillar);
    }
    objects.push_back(level);

    // Start places: first one per crown (its first wearer's), spread round a ring, then rings outwards,
    // none closer than 1.2 to another or to a pillar.
    std::vector<Vec> places;
    // Tests a spot on the floor plane, ignoring height. The 1.8 is measured from a pillar's axis,
    // 0.75 of which is the pillar itself, and 0.8 is kept free at the arena's edge. It reads the
    // list while that list grows, so earlier places win over later ones.
    auto freeSpot = [&](const Vec& p) {
        for (const Vec& q : places)
            if (std::hypot(p[0] - q[0], p[2] - q[2]) < 1.2) return false;
        for (int i = 0; i < pillars; ++i) {
            const double a = 2 * kPi * i / pillars;
            if (std::hypot(p[0] - pillarRing * std::cos(a), p[2] - pillarRing * std::sin(a)) < 1.8) return false;
        }
        return std::hypot(p[0], p[2]) < radius - 0.8;
    };
    const double crownRing = page.value("crownRing", 6.0);
    // These go in first and without the test, so that entry i of the list belongs to crown i
    // whatever the pillars are. The ring places that follow have to give way to them.
    for (int i = 0; i < crowns; ++i) {
        const double a = 2 * kPi * i / crowns;
        places.push_back({crownRing * std::cos(a), 0.05, crownRing * std::sin(a)});
    }
    const json rings = page.value("startRings", json::array({json::array({3.0, 8}), json::array({6.0, 12}),
                                                              json::array({8.5, 20}), json::array({10.3, 22}),
                                                              json::array({13.5, 16})}));
    int ringIndex = 0;
    for (const json& ring : rings) {
        if (!ring.is_array() || ring.size() != 2) {
            errors.push_back("startRings: each ring is [radius, count]");
            continue;
        }
        const double r = ring[0].get<double>();
        const int count = ring[1].get<int>();
        for (int k = 0; k < count; ++k) {
            // Odd rings turn by half a step and all rings by a further 0.15 radians. On the
            // default ring of radius 6, places fall at 23.6 degrees and every 30 after; those at
            // 113.6, 233.6 and 353.6 are about 0.67 from the three crown places and are dropped,
            // leaving 9 of 12.
            const double a = 2 * kPi * (k + 0.5 * (ringIndex % 2)) / count + 0.15;
            const Vec p{r * std::cos(a), 0.05, r * std::sin(a)};
            if (freeSpot(p)) places.push_back(p);
        }
        // Counts only well-formed rings, so a skipped entry does not change which of the others
        // are turned.
        ++ringIndex;
    }
    // Since freeSpot may drop candidates, the total is known only now. Adding pillars or crowns to
    // a page can push it under the minimum even if the rings stay the same.
    const int wanted = page.value("minStartPositions", 60);
    if (static_cast<int>(places.size()) < wanted)
        errors.push_back("the start rings hold " + std::to_string(places.size()) + " places, fewer than " + std::to_string(wanted));
    json starts = json::array();
    for (const Vec& p : places) starts.push_back(J(p));

    // Way points for wearers to run between and away by: rings of [radius, count, first angle].
    json wayPoints = json::array();
    const json wayRings = page.value("wayRings", json::array({json::array({9.0, 6, 15.0}), json::array({4.5, 6, 45.0}),
                                                               json::array({13.2, 8, 22.5})}));
    for (const json& ring : wayRings) {
        if (!ring.is_array() || ring.size() != 3) {
            errors.push_back("wayRings: each ring is [radius, count, first angle]");
            continue;
        }
        // The first angle is written in degrees and converted here. The default outer ring starts
        // at 22.5 with 45 between points, which puts its points midway between the directions of
        // the default eight pillars.
        const double r = ring[0].get<double>(), first = ring[2].get<double>() * kPi / 180;
        const int count = ring[1].get<int>();
        for (int k = 0; k < count; ++k) {
            const double a = first + 2 * kPi * k / count;
            wayPoints.push_back(J({r * std::cos(a), 0.05, r * std::sin(a)}));
        }
    }
    if (wayPoints.size() < 4) errors.push_back("the crowns need at least four way points");

    json crownList = json::array();
    json crownObjects = json::array();
    const Color gold = ReadColor(page.value("crownColor", json()), {1.0, 0.82, 0.15, 1});
    for (int i = 0; i < crowns; ++i) {
        const std::string name = "Crown" + std::to_string(i);
        // Must match the nesting at the end of this function: the controller object is called
        // Crown and holds a group called Crowns.
        crownList.push_back("Crown/Crowns/" + name);
        json crown = Object(name, {0, 1.05, 0});
        crown["layer"] = kPropLayer;
        // The crown's collider is a trigger, so it detects contact without pushing anyone. Each
        // crown receives the complete list of way points and the path of the one shared effect.
        crown["components"] = json::array({{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 0.9}},
                                           {{"type", "CrownSolo"}, {"changeOwnerFx", "Crown/CrownFx"}, {"wayPoints", wayPoints}}});
        json band = Prop("Band", "Cylinder", {0, 0.95, 0}, {0.55, 0.12, 0.55}, gold, true);
        json jewel = Prop("Jewel", "Sphere", {0, 1.15, 0}, {0.18, 0.18, 0.18}, {0.9, 0.2, 0.35, 1});
        crown["children"] = json::array({band, jewel});
        crownObjects.push_back(crown);
    }
    json fx = Object("CrownFx", {0, 1, 0});
    // Inactive at load while `playOnEnable` is set: the burst plays when the object is switched
    // on, not when the scene opens.
    fx["active"] = false;
    fx["layer"] = kPropLayer;
    fx["components"] = json::array({{{"type", "ParticleBurst"},
                                     {"count", 24},
                                     {"radius", 1.5},
                                     {"duration", 0.8},
                                     {"size", 0.1},
                                     {"playOnEnable", true},
                                     {"colors", json::array({JC({1, 0.85, 0.2, 1}), JC({1, 0.95, 0.6, 1}), JC({1, 0.6, 0.1, 1})})}}});
    // Whoever falls off lands here and is put back at a start place.
    json catcher = Trigger("FallCatcher", {0, -8, 0}, {200, 2, 200}, {{"type", "DropTrigger"}});

    // No HUD of its own: the controller brings the standard one.
    json controller = Object("Crown", {0, 0, 0});
    controller["components"] = json::array({{{"type", "CrownSoloLevelController"},
                                             {"gameTime", page.value("gameTime", 120)},
                                             {"startPositions", starts},
                                             {"crowns", crownList}}});
    // The crowns, the effect and the catcher are children of the controller's object, which is
    // what makes the Crown/CrownFx and Crown/Crowns paths resolve.
    controller["children"] = json::array({Group("Crowns", crownObjects), fx, catcher});
    objects.push_back(controller);
    objects.push_back(Group("Scenery", Scenery(page, radius, -4, 0, palette)));
    return {{"generatedFrom", page.value("name", "")},
            {"kind", "crown"},
            {"startPositions", starts.size()},
            {"wayPoints", wayPoints.size()},
            {"objects", objects}};
}

// ---- football --------------------------------------------------------------------------------------

json Football(const json& page, std::vector<std::string>& errors) {
    // Builds a walled pitch along x with a goal at each end, one or two balls and two mirrored
    // sides. The limits checked below leave at least 2 of wall on either side of a goal mouth and
    // keep the start columns' spacing positive.
    const double length = page.value("length", 40.0);  // goal line to goal line, along x
    const double width = page.value("width", 24.0);    // side wall to side wall, along z
    const double mouth = page.value("goalWidth", 7.0);
    const double wallHeight = page.value("wallHeight", 3.0);
    const int balls = page.value("balls", 1);
    const int columns = page.value("startColumns", 6), rows = page.value("startRows", 6);
    if (length < 20 || width < 12 || mouth < 3 || mouth > width - 4 || balls < 1 || balls > 2 || columns < 1 || rows < 1) {
        errors.push_back("length >= 20, width >= 12, 3 <= goalWidth <= width - 4, balls 1 or 2, startColumns and startRows >= 1");
        return {};
    }
    // Reported without stopping, so other complaints about the page can appear in the same run.
    // The default 6 by 6 gives 36 places a side.
    if (columns * rows < 30) errors.push_back("a side needs at least 30 start places (startColumns x startRows)");
    const double hx = length / 2, hz = width / 2, wh = wallHeight;
    const Color grass = ReadColor(page.value("grass", json()), {0.35, 0.72, 0.4, 1});
    const Color wall = ReadColor(page.value("wall", json()), {0.95, 0.95, 0.98, 1});
    const Color net = {0.9, 0.9, 0.9, 1};
    json objects = json::array();
    objects.push_back(Sun(page, {0, 20, 0}));

    // The walled pitch with a goal box behind each end's mouth.
    json pitch = Object("Pitch", {0, 0, 0});
    // Everyone swarms the balls: coarser avoidance sampling keeps the crowd's cost in bounds.
    pitch["components"] = json::array({{{"type", "NavMeshSurface"},
                                        {"layerMask", 1 << kFloorLayer},
                                        {"agentRadius", 0.4},
                                        {"agentHeight", 1.8},
                                        {"agentClimb", 0.45},
                                        {"agentSlope", 40},
                                        {"avoidanceDivisions", 5},
                                        {"avoidanceRings", 1},
                                        {"avoidanceDepth", 1}}});
    json parts = json::array();
    // The floor's top is at 0. The extra 8 of length carries it under both goal boxes to their
    // outer faces, 4 beyond each goal line, and the extra 2 of width carries it under the side
    // walls.
    parts.push_back(Block("Floor", {0, -0.5, 0}, {length + 8, 1, width + 2}, grass));
    parts.push_back(Block("WallNorth", {0, wh / 2, hz + 0.5}, {length + 2, wh, 1}, wall));
    parts.push_back(Block("WallSouth", {0, wh / 2, -hz - 0.5}, {length + 2, wh, 1}, wall));
    // For the default width 24 and mouth 7 this is 8.5. The north piece is then centred at 3.5 +
    // 4.25 = 7.75 and runs from the mouth's edge at 3.5 to the side wall at 12.
    const double side = (width - mouth) / 2;  // wall beside the mouth, each way
    for (int end : {-1, 1}) {
        const std::string e = end < 0 ? "West" : "East";
        // Half a wall's thickness beyond the goal line, so the wall's inner face is exactly on the
        // line.
        const double x = end * (hx + 0.5);
        parts.push_back(Block("Wall" + e + "N", {x, wh / 2, mouth / 2 + side / 2}, {1, wh, side}, wall));
        parts.push_back(Block("Wall" + e + "S", {x, wh / 2, -mouth / 2 - side / 2}, {1, wh, side}, wall));
        parts.push_back(Block("Goal" + e + "Back", {end * (hx + 3.5), wh / 2, 0}, {1, wh, mouth + 2}, net));
        parts.push_back(Block("Goal" + e + "SideN", {end * (hx + 1.5), wh / 2, mouth / 2 + 0.5}, {4, wh, 1}, net));
        parts.push_back(Block("Goal" + e + "SideS", {end * (hx + 1.5), wh / 2, -mouth / 2 - 0.5}, {4, wh, 1}, net));
    }
    pitch["children"] = parts;
    objects.push_back(pitch);

    json markings = Group("Markings", json::array({Prop("HalfLine", "Cube", {0, 0.01, 0}, {0.15, 0.02, width}, {1, 1, 1, 1}, true),
                                                   Prop("LineWest", "Cube", {-hx, 0.01, 0}, {0.15, 0.02, mouth}, {1, 1, 1, 1}, true),
                                                   Prop("LineEast", "Cube", {hx, 0.01, 0}, {0.15, 0.02, mouth}, {1, 1, 1, 1}, true)}));
    objects.push_back(markings);

    // The ball (or two, apart across the centre line), still until the kick-off.
    std::vector<std::string> ballNames;
    for (int b = 0; b < balls; ++b) {
        // The balls are root objects named Ball and Ball2. The name also begins the path to the
        // ball's own Agent child, so each ball refers to its own agent.
        const std::string name = b == 0 ? "Ball" : "Ball" + std::to_string(b + 1);
        const double z = balls == 1 ? 0.0 : (b == 0 ? -3.0 : 3.0);
        // With a scale of 1.1 and a collider radius of 0.5 the ball's real radius is 0.55, the
        // same as its starting height: it rests on the floor instead of dropping at the start.
        json ball = Object(name, {0, 0.55, z}, {1.1, 1.1, 1.1});
        ball["layer"] = kObstacleLayer;
        ball["components"] = json::array({{{"type", "Rigidbody"}, {"mass", 0.4}, {"drag", 0.3}, {"angularDrag", 0.5}},
                                          {{"type", "SphereCollider"}, {"radius", 0.5}},
                                          Renderer("Sphere", {1, 1, 1, 1}),
                                          {{"type", "BallNavigationObstacle"}, {"navMeshAgent", name + "/Agent"}}});
        json agent = Object("Agent", {0, -0.55, 0});
        agent["layer"] = kObstacleLayer;
        agent["components"] = json::array(
            {{{"type", "NavMeshAgent"}, {"radius", 0.6}, {"height", 1.0}, {"speed", 0.1}, {"avoidancePriority", 0}}});
        ball["children"] = json::array({agent});
        objects.push_back(ball);
        ballNames.push_back(name);
    }

    // Each side: its places in its own half (columns from the centre line back), its goal volume and the
    // side object at its own goal, which the bots defend and attack from.
    json football = Object("Football", {0, 0, 0});
    json sides = json::array();
    // Kept as a loose value while the loop below adds both sides' start places and goal paths. It
    // is copied into the football object only after the loop, and anything added later would not
    // reach the scene.
    json controller = {{"type", "FootballLevelController"}, {"gameTime", page.value("gameTime", 90)}, {"goals", json::array()}};
    const Color colors[2] = {ReadColor(page.value("leftColor", json()), {0.25, 0.45, 1.0, 1}),
                             ReadColor(page.value("rightColor", json()), {1.0, 0.3, 0.3, 1})};
    // Columns begin 3.5 from the centre line and are at most 2.4 apart. On the default pitch 15 /
    // 6 = 2.5 is capped to 2.4, so the last column is at 15.5; on shorter pitches the step shrinks
    // and the columns stay in front of the goal line.
    const double columnStep = std::min(2.4, (hx - 5.0) / columns);
    // Leaves 1.5 free at each side wall and centres each row in its strip: by default rows are 3.5
    // apart, from -8.75 to 8.75.
    const double rowStep = (width - 3.0) / rows;
    for (int s = 0; s < 2; ++s) {
        // Side 0 is Left at negative x, the end whose walls are named West. This sign mirrors
        // everything below, so both sides share the same formulas.
        const double end = s == 0 ? -1.0 : 1.0;
        const std::string sideName = s == 0 ? "Left" : "Right";
        json places = json::array();
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                places.push_back(J({end * (3.5 + columnStep * c), 0.05, -hz + 1.5 + rowStep * (r + 0.5)}));
        controller[s == 0 ? "StartPositionsLeft" : "StartPositionsRight"] = places;
        // The volume starts 0.6 beyond the goal line and ends at the inner face of the goal's
        // back. A ball of radius 0.55 therefore first touches it when its centre has already
        // crossed the line.
        json goal = Object("Goal" + sideName, {end * (hx + 1.8), 1.2, 0}, {2.4, 2.4, mouth});
        goal["layer"] = kPropLayer;
        goal["components"] = json::array({{{"type", "BoxCollider"}, {"isTrigger", true}},
                                          {{"type", "RespawnZone"}, {"spawnPoint", J({0, 0.6, 0})}}});
        json team = Object("Side" + sideName, {end * (hx - 0.5), 0.05, 0});
        // With a single ball, the first and last names are the same, so `ball` and `ball2` both
        // point at it and neither is left blank.
        team["components"] = json::array({{{"type", "BotFootBallTeamGoals"},
                                           {"goalTrigger", "Football/Goal" + sideName},
                                           {"ball", ballNames[0]},
                                           {"ball2", ballNames.back()},
                                           {"ballOffset", page.value("ballOffset", 1.0)},
                                           {"teamNum", s},
                                           {"teamColor", JC(colors[s])}}});
        sides.push_back(goal);
        sides.push_back(team);
        controller["goals"].push_back("Football/Side" + sideName);
    }
    football["components"] = json::array({controller});
    football["children"] = sides;
    objects.push_back(football);
    // The reach is taken along x to the outer face of the goal boxes, the pitch's far ends at the
    // default size.
    objects.push_back(Group("Scenery", Scenery(page, hx + 4, -4, 0, Palette(page))));
    return {{"generatedFrom", page.value("name", "")},
            {"kind", "football"},
            {"startPositions", columns * rows * 2},
            {"balls", balls},
            {"objects", objects}};
}

}  // namespace

// Chooses the builder and returns its scene only if the error list is empty at the end; otherwise
// the result is null. The list is added to and not cleared, so entries already in it when the call
// is made also suppress the result. Defaults stand in only for absent keys: a key present with an
// unsuitable type makes the JSON library throw rather than add an error.
json Arena::Expand(const json& page, std::vector<std::string>& errors) {
    const std::string kind = page.value("kind", "");
    json out;
    if (kind == "hexagon")
        out = Hexagons(page, errors);
    else if (kind == "party")
        out = Party(page, errors);
    else if (kind == "crown")
        out = CrownArena(page, errors);
    else if (kind == "football")
        out = Football(page, errors);
    else
        errors.push_back("unknown kind '" + kind + "' (hexagon, party, crown or football)");
    return errors.empty() ? out : json();
}

}  // namespace KerfuzzTools
