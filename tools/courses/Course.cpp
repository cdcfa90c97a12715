/*
 * Turns a course page into the scene data of a race level laid out along +X. Builder walks the
 * page's segments in order, and a cursor (x_, y_) marks where the next one begins and how high the
 * floor is there. A segment handler adds its pieces to shared lists, notes the walkable stretch
 * and moves the cursor on, so the order of segments is the shape of the course. Once the walk has
 * ended without errors, Scene derives what depends on the whole course, such as bot targets,
 * scenery and the lowest fall trigger, and groups the lists into objects. Objects refer to each
 * other by path, so group names and path strings have to agree.
 */
#include "Course.h"

#include "../scenegen/SceneData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>

namespace KerfuzzTools {

namespace {

using namespace SceneData;

/// A look without a collider (props, far scenery).
json Prop(const std::string& name, const char* mesh, const Vec& center, const Vec& size, const Color& color,
          const Vec& rotation = {0, 0, 0}, bool shadows = true) {
    json o = Object(name, center, size, rotation);
    // The navigation surface in Scene reads only kCourseLayer, so props on their own layer don't
    // shape the bots' walkable mesh.
    o["layer"] = kPropLayer;
    o["components"] = json::array({Renderer(mesh, color, shadows)});
    return o;
}

/// Collider of an upright disc of radius 0.5 and height 2 (the Cylinder mesh), scaled by its object.
json DiscCollider(int sides = 32) {
    // Vertex 0 is the centre of the top, 1 to `sides` the top ring, and the next `sides` the
    // bottom ring. There is no bottom cap: the triangles cover the top and the side only.
    json vertices = json::array();
    json indices = json::array();
    vertices.push_back(json::array({0, 1, 0}));
    for (int y : {1, -1})
        for (int i = 0; i < sides; ++i) {
            // Both rings use the same angles, so a bottom vertex is its top neighbour's index plus
            // `sides`; the index loop relies on this.
            const double a = 2 * kPi * i / sides;
            vertices.push_back(json::array({R4(0.5 * std::cos(a)), y, R4(0.5 * std::sin(a))}));
        }
    for (int i = 0; i < sides; ++i) {
        // The modulo closes the ring. With 32 sides, i = 31 gives a = 32, b = 1, c = 64, d = 33,
        // which joins the last vertices to the first.
        const int a = 1 + i, b = 1 + (i + 1) % sides;
        const int c = a + sides, d = b + sides;
        // One triangle of the top fan, then two for the side quad. The order 0, b, a makes the
        // top's normal point up (+Y); swapping two indices would turn it over.
        for (int k : {0, b, a, a, b, d, a, d, c}) indices.push_back(k);
    }
    return {{"type", "MeshCollider"}, {"vertices", vertices}, {"indices", indices}};
}

/// Walkable stretch of the course, for the bots' clouds and the drop trigger below everything.
struct Span {
    // Spans are kept in course order and x1 is greater than x0; Clouds takes the next entry as the
    // next stretch to run to.
    double x0, x1;   // along the course
    double y0, y1;   // floor height at both ends
    double width;
};

// Holds the state of one course while it is built: the cursor, the lists of finished objects and
// the page's look. It is good for a single Build, as the lists are only added to and are not
// reset.
class Builder {
public:
    // Keeps references to the page and the error list, so both must outlive the builder. Page-wide
    // width and colours are read here because the handlers use them as defaults.
    Builder(const json& page, std::vector<std::string>& errors) : page_(page), errors_(errors) {
        width_ = page.value("width", 11.0);
        const json palette = page.value("palette", json::array());
        for (const auto& c : palette) palette_.push_back(ReadColor(c, {1, 1, 1, 1}));
        // The palette must never be empty: Paint takes an index modulo its size.
        if (palette_.empty()) palette_ = {{0.98, 0.45, 0.55, 1}, {0.35, 0.8, 0.95, 1}, {0.99, 0.85, 0.3, 1}};
        trim_ = ReadColor(page.value("trim", json()), {1, 1, 1, 1});
        obstacle_ = ReadColor(page.value("obstacle", json()), {0.95, 0.3, 0.35, 1});
    }

    // Runs the segments in page order, then checks that the course is complete. Errors are
    // collected rather than stopping at the first one, so one run reports several unknown types
    // together.
    json Build() {
        const json segments = page_.value("segments", json::array());
        if (!segments.is_array() || segments.empty()) {
            errors_.push_back("the page has no segments");
            return {};
        }
        for (size_t i = 0; i < segments.size(); ++i) {
            const json& s = segments[i];
            const std::string type = s.value("type", "");
            // Set before the handler runs, since Name and Paint read it.
            index_ = static_cast<int>(i);
            auto it = Kinds().find(type);
            if (it == Kinds().end()) {
                errors_.push_back("segment " + std::to_string(i) + ": unknown type '" + type + "'");
                // An unknown segment leaves the cursor where it was and gets no entry in the
                // segment map.
                continue;
            }
            // The handler moves the cursor, so the start of the segment has to be saved first; `y`
            // in the map is therefore the height at its beginning, also for ramps and steps.
            const double x0 = x_, y0 = y_;
            (this->*(it->second))(s);
            map_.push_back({{"type", type}, {"from", R4(x0)}, {"to", R4(x_)}, {"y", R4(y0)}});
        }
        if (starts_.empty()) errors_.push_back("the course has no start segment");
        if (!finished_) errors_.push_back("the course has no finish segment");
        // Looks at the whole list, so an entry the caller left in it before the call also makes
        // the result empty.
        if (!errors_.empty()) return {};
        return Scene();
    }

private:
    using Kind = void (Builder::*)(const json&);
    // Page type names and their handlers. A new kind of segment needs an entry here and a handler
    // that builds at (x_, y_), moves x_ past itself, leaves y_ at the height of its far end, and
    // calls Walk if bots can cross it on foot.
    static const std::map<std::string, Kind>& Kinds() {
        static const std::map<std::string, Kind> kinds = {
            {"start", &Builder::Start},         {"floor", &Builder::Floor},       {"steps", &Builder::Steps},
            {"ramp", &Builder::Ramp},           {"gap", &Builder::Gap},           {"swing", &Builder::Swing},
            {"sweeper", &Builder::Sweeper},     {"slider", &Builder::Slider},     {"turntable", &Builder::Turntable},
            {"conveyor", &Builder::Conveyor},   {"bumpers", &Builder::Bumpers},   {"bridges", &Builder::Bridges},
            {"cannons", &Builder::Cannons},     {"checkpoint", &Builder::Checkpoint}, {"finish", &Builder::Finish},
        };
        return kinds;
    }

    // The segment's index keeps names apart when a type occurs twice: floors at positions 3 and 7
    // become Floor3 and Floor7.
    std::string Name(const std::string& what) const { return what + std::to_string(index_); }
    // Neighbouring segments step through the palette. With three colours, segment 4 gets colour 1,
    // and shift 1 gives it colour 2 for contrasting parts. Shifts must not be negative enough to
    // take the sum below zero.
    Color Paint(int shift = 0) const {
        return palette_[static_cast<size_t>(index_ + shift) % palette_.size()];
    }

    // ---- shared pieces --------------------------------------------------------------------------

    /// A flat floor slab from x0 to x1 at the current height, with coloured edges.
    void Slab(const std::string& name, double x0, double x1, double width, const Color& color, bool trims = true) {
        // The block is 1 thick and centred 0.5 below y_, so its top lies exactly at y_, the height
        // characters walk on. The trims end at the same height and start where the slab's side
        // ends.
        const double len = x1 - x0;
        course_.push_back(Block(name, {x0 + len / 2, y_ - 0.5, 0}, {len, 1, width}, color));
        if (trims)
            for (int side : {-1, 1})
                props_.push_back(Prop(name + (side < 0 ? "TrimL" : "TrimR"), "Cube",
                                      {x0 + len / 2, y_ - 0.45, side * (width / 2 + 0.12)}, {len, 0.9, 0.24}, trim_));
    }
    // Takes explicit heights because the caller may already have moved y_, as Steps does.
    void Walk(double x0, double x1, double y0, double y1, double width) { spans_.push_back({x0, x1, y0, y1, width}); }

    /// Low walls along both edges: a knock sends characters sprawling, not always over the side.
    void Rails(const std::string& name, double x0, double x1, double width) {
        // The walls stand on the floor at the current y_ and reach 0.7 above it. Their inner faces
        // are flush with the floor's edges, so they take no room from the walkable width.
        for (int side : {-1, 1})
            course_.push_back(Block(name + (side < 0 ? "RailL" : "RailR"), {(x0 + x1) / 2, y_ + 0.35, side * (width / 2 + 0.2)},
                                    {x1 - x0, 0.7, 0.4}, trim_));
    }

    /// Ends a stretch of floor: advances the cursor and records it as walkable.
    void FlatSegment(const std::string& name, double length, const Color& color, double width) {
        // The slab and the span are placed from the old x_. Callers that put things on this floor
        // save x_ beforehand, because afterwards it points at the far end.
        Slab(name, x_, x_ + length, width, color);
        Walk(x_, x_ + length, y_, y_, width);
        x_ += length;
    }

    /// Spawn points: a grid of `rows` x `cols` on the floor, starting `from` units into it.
    json Grid(const std::string& prefix, const std::string& parent, double x0, int rows, int cols, double dx, double dz,
              std::vector<std::string>& paths) {
        // The group stands at the origin, so the children's offsets can be given in course
        // coordinates.
        json group = Object(parent, {0, 0, 0});
        group["children"] = json::array();
        int n = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                // Centres the columns on the course's middle line: 6 columns 1.5 apart lie at z =
                // -3.75 to 3.75.
                const double z = (c - (cols - 1) / 2.0) * dz;
                const std::string name = "P" + std::to_string(n++);
                // Points float 0.05 above the floor, and the 90 degree yaw turns a character that
                // faces +Z to look along the course, +X.
                group["children"].push_back(Object(name, {x0 + r * dx, y_ + 0.05, z}, {1, 1, 1}, {0, 90, 0}));
                // The path only resolves if the caller hangs the returned group under the object
                // that `prefix` names.
                paths.push_back(prefix + parent + "/" + name);
            }
        return group;
    }

    // Adds a checkpoint at the current floor height: a trigger across the course and the points
    // where characters come back. The pieces are kept together under keys that Scene takes apart,
    // so a renamed key has to change in both places.
    void AddCheckpoint(double triggerX, double spawnX, double width) {
        // Checkpoints are numbered in the order the segments create them, which is their order
        // along the course.
        const int index = static_cast<int>(checkpoints_.size());
        const std::string name = "Checkpoint" + std::to_string(index);
        json cp;
        cp["name"] = name;
        // The box reaches from 0.5 below the floor to 4.5 above it and 0.5 past each edge, so
        // someone jumping or running along the rim still touches it.
        cp["trigger"] = Trigger(name, {triggerX, y_ + 2.0, 0}, {1.5, 5, width + 1}, {{"type", "Checkpoint"}});
        std::vector<std::string> spawns;
        // The number of columns follows the width, with at least three: 11 wide gives 6 columns,
        // so two rows hold 12 spawn points.
        const int cols = std::max(3, static_cast<int>(width / 1.6));
        cp["spawns"] = Grid("Race/Checkpoints/", name + "Spawns", spawnX, 2, cols, 1.4, 1.5, spawns);
        cp["spawnPaths"] = spawns;
        checkpoints_.push_back(cp);
    }

    // ---- segments -------------------------------------------------------------------------------

    void Start(const json& s) {
        const double length = s.value("length", 18.0);
        const double width = s.value("width", 14.0);
        const int rows = s.value("rows", 6);
        const int cols = s.value("columns", 10);
        // Built with Slab and a later Walk instead of FlatSegment, so x_ still marks the near end
        // while the wall, grid and gate are placed.
        Slab(Name("StartPad"), x_, x_ + length, width, Paint());
        // A back wall so nobody walks off behind the start.
        // A low back wall: nobody walks off behind the start, and the camera still sees over it.
        course_.push_back(Block(Name("StartWall"), {x_ - 0.5, y_ + 0.5, 0}, {1, 2, width + 0.5}, trim_));
        // Low walls along the sides: the crowd at the start shoves, and nobody should drop out before the off.
        Rails(Name("Start"), x_, x_ + length, width);
        starts_.clear();
        // The spacing spreads the columns so that the outer ones stand 0.8 from the edges: 14 wide
        // gives z = -6.2 to 6.2.
        json grid = Grid("Race/", "StartPositions", x_ + 3.0, rows, cols, 1.35, (width - 1.6) / (cols - 1), starts_);
        // Goes into race_, whose contents Scene hangs under Race; this is what makes the paths
        // beginning with Race/ valid.
        race_.push_back(grid);
        // The first checkpoint lies just ahead of the grid: everyone runs through it at once.
        const double gridEnd = x_ + 3.0 + (rows - 1) * 1.35;
        // With the default six rows the last one stands 9.75 into the pad, the trigger at 11.55
        // and the spawn rows at 13.25 and 14.65, all on the default pad of 18. More rows need a
        // longer pad.
        AddCheckpoint(gridEnd + 1.8, gridEnd + 3.5, width);
        Walk(x_, x_ + length, y_, y_, width);
        // The gate below is placed from gridEnd, which was worked out before this, so moving the
        // cursor here doesn't shift it.
        x_ += length;
        // Start gate props: two pillars and a banner.
        for (int side : {-1, 1})
            props_.push_back(Prop(Name("GatePillar") + (side < 0 ? "L" : "R"), "Cylinder",
                                  {gridEnd + 0.6, y_ + 2.5, side * (width / 2 + 0.6)}, {0.7, 2.5, 0.7}, Paint(1)));
        props_.push_back(Prop(Name("GateBanner"), "Cube", {gridEnd + 0.6, y_ + 5.2, 0}, {0.5, 0.9, width + 1.8}, Paint(2)));
    }

    // The plain stretch: the other flat segments are this plus whatever stands on it.
    void Floor(const json& s) { FlatSegment(Name("Floor"), s.value("length", 10.0), Paint(), s.value("width", width_)); }

    // Builds a staircase of flat slabs and records it as one span with different heights at its
    // ends. With either sign of `rise`, y_ ends at the start height plus count times rise.
    void Steps(const json& s) {
        const int count = s.value("count", 6);
        const double rise = s.value("rise", 0.15);  // per step; negative goes down
        const double run = s.value("run", 0.8);
        const double width = s.value("width", width_);
        const double y0 = y_;
        for (int i = 0; i < count; ++i) {
            // Going up by 0.15, the first step is already 0.15 above the old floor and the sixth
            // is level with the next floor at 0.9.
            if (rise > 0) y_ += rise;  // up: each step stands higher than the floor behind it
            const Color c = i % 2 ? Paint() : Mix(Paint(), {1, 1, 1, 1}, 0.35);
            Slab(Name("Step") + "_" + std::to_string(i), x_, x_ + run, width, c, false);
            // Going down, the height changes after the slab: the first step is level with the old
            // floor and the sixth stands at -0.75, one drop above the next floor at -0.9. Lowering
            // first would put the first step below the floor behind it, as the rising case does
            // upwards.
            if (rise < 0) y_ += rise;
            x_ += run;
        }
        // x_ has already moved past all the steps, so the start is found by going back count times
        // run.
        Walk(x_ - count * run, x_, y0, y_, width);
    }

    // Lays a tilted block whose top face joins the old floor height to the new one; a negative
    // rise goes down. The navigation surface is set to slopes of up to 40 degrees, so a ramp of
    // length 10 should stay below a rise of about 8.4 if bots are to walk it.
    void Ramp(const json& s) {
        const double length = s.value("length", 10.0);
        const double rise = s.value("rise", 2.0);
        const double width = s.value("width", width_);
        const double slope = std::atan2(rise, length);
        const double thick = 0.6;
        const double diag = std::hypot(length, rise);
        // The top face runs from (x, y) to (x + length, y + rise).
        const Vec top{x_ + length / 2, y_ + rise / 2, 0};
        // Moves from the middle of the top face half the thickness along the slope's downward
        // normal. For length 10 and rise 2 (11.3 degrees) that is about 0.06 forward and 0.29
        // down; going straight down would leave the top face off its line.
        const Vec center{top[0] + std::sin(slope) * thick / 2, top[1] - std::cos(slope) * thick / 2, 0};
        // Slightly longer than the slope, so it meets the floors at both ends without a seam.
        course_.push_back(Block(Name("Ramp"), center, {diag + 0.1, thick, width}, Paint(), kCourseLayer,
                                {0, 0, slope * 180 / kPi}));
        // A solid body under the slope so it does not look like a floating board.
        const double low = std::min(y_, y_ + rise);
        // The base's top lies at the lower end of the slope, whichever end that is, so it doesn't
        // stick out through a descending ramp.
        props_.push_back(Prop(Name("RampBase"), "Cube", {x_ + length / 2, low - 1.5, 0}, {length, 3, width - 0.2},
                              Mix(Paint(), {0, 0, 0, 1}, 0.25)));
        // The span needs both heights, so it is recorded before y_ changes.
        Walk(x_, x_ + length, y_, y_ + rise, width);
        x_ += length;
        y_ += rise;
    }

    // Leaves a hole with no floor and records no span. The cloud on the stretch before it
    // therefore aims at the stretch beyond, and the links carry the bots' route across.
    void Gap(const json& s) {
        const double length = s.value("length", 2.2);
        const double drop = s.value("drop", 0.0);  // the far side lies this much lower
        const double width = s.value("width", width_);
        const double from = x_, to = x_ + length;
        const double yFrom = y_, yTo = y_ - drop;
        // Bots jump when they reach the edge, and the mesh knows how to get across.
        triggers_.push_back(Trigger(Name("JumpEdge"), {from - 0.5, yFrom + 1.5, 0}, {1.0, 3, width}, {{"type", "BotJumpCollider"}}));
        // One link for each 2.2 units of width and at least one. A width of 14 gives 6 links, 2.4
        // apart, from z = -6 to 6.
        const int links = std::max(1, static_cast<int>(width / 2.2));
        for (int i = 0; i < links; ++i) {
            // The inner max avoids a division by zero with a single link, which then lies on the
            // middle line.
            const double z = (i - (links - 1) / 2.0) * (width - 2.0) / std::max(1, links - 1);
            json link = Object(Name("Link") + "_" + std::to_string(i), {0, 0, 0});
            // The link starts 0.4 before the near edge and ends 0.8 beyond the far one, so both
            // ends lie over floor. It goes one way only, which keeps routes from leading back over
            // the gap.
            link["components"] = json::array({{{"type", "OffMeshLink"},
                                               {"startPoint", J({from - 0.4, yFrom, z})},
                                               {"endPoint", J({to + 0.8, yTo, z})},
                                               {"biDirectional", false},
                                               {"radius", 0.5}}});
            links_.push_back(link);
        }
        // Lies between 6 and 8 below the lower side and runs 2 units under both floors, to catch
        // those who fall at a slant. It is well above the course-wide FallCatcher.
        drops_.push_back(Trigger(Name("GapDrop"), {from + length / 2, std::min(yFrom, yTo) - 7, 0},
                                 {length + 4, 2, width + 8}, {{"type", "DropTrigger"}}));
        // The cursor lands on the far side, so what follows is built at the lowered height.
        x_ = to;
        y_ = yTo;
        gaps_.push_back({from, to});
    }

    // Hangs beams above a flat floor that swing across it about the X axis. The default length
    // leaves 2 units free at both ends: three beams 6 apart need 22 and hang at 5, 11 and 17.
    void Swing(const json& s) {
        const int count = s.value("count", 3);
        const double spacing = s.value("spacing", 6.0);
        const double length = s.value("length", count * spacing + 4);
        const double period = s.value("period", 1.4);
        const double width = s.value("width", width_);
        const double x0 = x_;
        FlatSegment(Name("SwingFloor"), length, Paint(), width);
        if (s.value("rails", true)) Rails(Name("Swing"), x0, x_, width);
        // The head's underside is 6.5 below the pivot, so a beam hanging straight down clears the
        // floor by 0.3. The pivot height and the offsets of arm and head have to change together.
        const double pivotY = y_ + 6.8;
        for (int i = 0; i < count; ++i) {
            const double bx = x0 + 2 + spacing / 2 + i * spacing;
            const std::string name = Name("Swing") + "_" + std::to_string(i);
            // Neighbouring beams start on opposite sides. At 65 degrees the head's centre is about
            // 5.3 from the middle line, close to the edge of a floor 11 wide.
            const double start = i % 2 ? 65.0 : -65.0;
            // The object's own rotation equals StartAngle, so the beam doesn't jump when its
            // motion begins.
            json beam = Object(name, {bx, pivotY, 0}, {1, 1, 1}, {start, 0, 0});
            beam["layer"] = kObstacleLayer;
            // Kinematic bodies are moved by their component and not by forces or gravity, so
            // hitting a character doesn't slow the beam. The growing TimeExpectations value sets
            // the beams apart.
            beam["components"] = json::array(
                {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                 {{"type", "RotationAngleObject"}, {"StartAngle", J({start, 0, 0})}, {"EndAngle", J({-start, 0, 0})},
                  {"EaseFunc", 4}, {"RotateMode", 0}, {"TimeRotation", period}, {"TimeExpectations", 0.3 * i},
                  {"UsePhysics", true}}});
            json arm = Block("Arm", {0, -2.8, 0}, {0.35, 5.6, 0.35}, trim_, kObstacleLayer);
            json head = Block("Head", {0, -5.8, 0}, {1.4, 1.4, 2.6}, obstacle_, kObstacleLayer);
            beam["children"] = json::array({arm, head});
            obstacles_.push_back(beam);
            // Portal frame the beam hangs from.
            for (int side : {-1, 1})
                props_.push_back(Prop(name + (side < 0 ? "PostL" : "PostR"), "Cube",
                                      {bx, y_ + 3.5, side * (width / 2 + 0.5)}, {0.5, 7, 0.5}, Paint(1)));
            props_.push_back(Prop(name + "Top", "Cube", {bx, pivotY + 0.2, 0}, {0.5, 0.5, width + 1.5}, Paint(1)));
        }
    }

    // A bar turning low over a flat floor. It spans from 0.2 to 0.7 above the ground, so it has to
    // be jumped.
    void Sweeper(const json& s) {
        const double width = s.value("width", width_);
        const double length = s.value("length", width + 3);
        const double speed = s.value("speed", 70.0);
        const double x0 = x_;
        FlatSegment(Name("SweeperFloor"), length, Paint(), width);
        if (s.value("rails", true)) Rails(Name("Sweeper"), x0, x_, width);
        const std::string name = Name("Sweeper");
        json hub = Object(name, {x0 + length / 2, y_ + 0.45, 0});
        hub["layer"] = kObstacleLayer;
        hub["components"] = json::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                                         {{"type", "RotationObject"}, {"VectorRotation", J({0, 1, 0})}, {"Speed", speed}}});
        // The shorter of floor width and length limits the bar, which ends 0.3 inside the nearer
        // edge all the way round: 11 by 14 gives an arm of 5.2 and a bar of 10.4.
        const double arm = std::min(width, length) / 2 - 0.3;
        hub["children"] = json::array({Block("BarA", {0, 0, 0}, {arm * 2, 0.5, 0.5}, obstacle_, kObstacleLayer),
                                       Block("Post", {0, 0.5, 0}, {0.9, 1.5, 0.9}, trim_, kObstacleLayer)});
        obstacles_.push_back(hub);
    }

    // Blocks that slide from side to side over a flat floor, with neighbours starting on opposite
    // sides.
    void Slider(const json& s) {
        const int count = s.value("count", 3);
        const double spacing = s.value("spacing", 4.5);
        const double length = s.value("length", count * spacing + 3);
        const double time = s.value("time", 1.4);
        const double width = s.value("width", width_);
        const double x0 = x_;
        FlatSegment(Name("SliderFloor"), length, Paint(), width);
        // The blocks stop short of the edges: they shove characters about, they do not sweep them off.
        const double reach = std::max(0.5, width / 2 - 1.5 - 1.6);
        for (int i = 0; i < count; ++i) {
            const std::string name = Name("Slider") + "_" + std::to_string(i);
            const double sx = x0 + 1.5 + spacing / 2 + i * spacing;
            const double side = i % 2 ? 1.0 : -1.0;
            // The group holds the block's place along the course while the block moves relative to
            // it; this is why StartPoint and EndPoint have only a z part. At 0.8 up, the 1.6 high
            // block rests on the floor.
            json group = Object(name, {sx, y_ + 0.8, 0});
            json block = Block("Block", {0, 0, side * reach}, {1.6, 1.6, 3.0}, Paint(1 + i), kObstacleLayer);
            const json body = {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}};
            // The list made by Block is extended, not replaced, so the block keeps the components
            // it came with.
            block["components"].insert(block["components"].begin(), body);
            block["components"].push_back({{"type", "MovePoints"},
                                           {"StartPoint", J({0, 0, side * reach})},
                                           {"EndPoint", J({0, 0, -side * reach})},
                                           {"Time", time},
                                           {"TimePause", 0.4},
                                           {"TimeExpectations", 0.35 * i},
                                           {"IntervalIdle", true}});
            group["children"] = json::array({block});
            obstacles_.push_back(group);
        }
    }

    // A round turning platform that takes the place of the floor, with posts going round on it.
    // The segment is one diameter long.
    void Turntable(const json& s) {
        const double radius = s.value("radius", 7.5);
        const double speed = s.value("speed", 35.0);  // degrees per second
        const int posts = s.value("posts", 4);
        const double width = s.value("width", width_);
        const double cx = x_ + radius;
        // The floors on either side reach into the disc so that its round edge leaves no holes.
        const double overlap = radius - std::sqrt(std::max(0.0, radius * radius - width * width / 4)) + 0.3;
        // A hair below the disc, so the two tops do not fight where they overlap.
        y_ -= 0.03;
        Slab(Name("TurnIn"), x_, x_ + overlap, width, Paint(1), false);
        Slab(Name("TurnOut"), x_ + 2 * radius - overlap, x_ + 2 * radius, width, Paint(1), false);
        // Must be undone before the disc, the posts and the span are placed; otherwise they and
        // the segments that follow would sit 0.03 too low.
        y_ += 0.03;
        const std::string name = Name("Turntable");
        // The cylinder mesh is 2 high and has radius 0.5, so a scale of 0.3 gives a disc 0.6 thick
        // with its top at y_, and a scale of twice the radius gives the full width. The collider
        // is in the same unscaled measure and follows the object's scale.
        json disc = Object(name, {cx, y_ - 0.3, 0}, {radius * 2, 0.3, radius * 2});
        disc["components"] = json::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                                          DiscCollider(), Renderer("Cylinder", Paint()),
                                          {{"type", "RotatingPlatform"}, {"angularVelocity", J({0, speed, 0})}}});
        course_.push_back(disc);
        // Posts that ride the disc round (a separate turning body, out of the walkable mesh).
        json rider = Object(name + "Posts", {cx, y_ + 0.6, 0});
        rider["layer"] = kObstacleLayer;
        // Uses the same speed as the disc; with another value the posts would slide over its
        // surface.
        rider["components"] = json::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                                           {{"type", "RotationObject"}, {"VectorRotation", J({0, 1, 0})}, {"Speed", speed}}});
        rider["children"] = json::array();
        for (int i = 0; i < posts; ++i) {
            const double a = 2 * kPi * i / posts;
            // The posts stand a little beyond half the radius, which leaves free ground both at
            // the hub and along the rim.
            const double r = radius * 0.55;
            rider["children"].push_back(Block("Post" + std::to_string(i), {r * std::cos(a), 0, r * std::sin(a)},
                                              {0.9, 1.2, 0.9}, obstacle_, kObstacleLayer));
        }
        obstacles_.push_back(rider);
        props_.push_back(Prop(name + "Hub", "Cylinder", {cx, y_ + 0.15, 0}, {1.6, 0.15, 1.6}, trim_));
        Walk(x_, x_ + 2 * radius, y_, y_, width);
        x_ += 2 * radius;
    }

    // A floor whose surface carries characters along or against the course. The belt is an
    // ordinary course block with a MovePlatform added, so for the bots it is walkable like other
    // floors.
    void Conveyor(const json& s) {
        const double length = s.value("length", 14.0);
        const double speed = s.value("speed", -2.5);  // units per second along the course; negative pushes back
        const double width = s.value("width", width_);
        const std::string name = Name("Belt");
        json belt = Block(name, {x_ + length / 2, y_ - 0.5, 0}, {length, 1, width}, {0.28, 0.28, 0.34, 1});
        // `speed` is written multiplied by 60: the default -2.5 becomes -150.
        belt["components"].push_back({{"type", "MovePlatform"}, {"moveVelocity", J({speed * 60, 0, 0})}, {"meshRenderer", "."}});
        course_.push_back(belt);
        // Arrows painted on the belt show which way it runs.
        const int arrows = static_cast<int>(length / 3);
        for (int i = 0; i < arrows; ++i)
            props_.push_back(Prop(name + "Arrow" + std::to_string(i), "Cube", {x_ + 1.5 + i * 3, y_ + 0.01, 0},
                                  {0.5, 0.02, width * 0.6}, Paint(1), {0, 0, 0}, false));
        for (int side : {-1, 1})
            props_.push_back(Prop(name + (side < 0 ? "RollerL" : "RollerR"), "Cube",
                                  {x_ + length / 2, y_ - 0.4, side * (width / 2 + 0.2)}, {length, 1.0, 0.4}, Paint()));
        Walk(x_, x_ + length, y_, y_, width);
        x_ += length;
    }

    // Upright posts in staggered rows on a flat floor. They stand still, so they go into course_
    // with the floors and not among the moving obstacles.
    void Bumpers(const json& s) {
        const double length = s.value("length", 14.0);
        const int rows = s.value("rows", 3);
        const double width = s.value("width", width_);
        const double x0 = x_;
        FlatSegment(Name("BumperFloor"), length, Paint(), width);
        for (int r = 0; r < rows; ++r) {
            // Rows of two and three alternate, so a straight run through a gap in one row meets a
            // post in the next. At 11 wide the posts lie at z = -2.2 and 2.2, then at -3.1, 0 and
            // 3.1.
            const int n = r % 2 ? 3 : 2;
            for (int i = 0; i < n; ++i) {
                const double z = (i - (n - 1) / 2.0) * (width / (n + 0.5));
                // Dividing by rows + 1 keeps the first and last rows off the ends: three rows on
                // 14 units stand at 3.5, 7 and 10.5.
                const double x = x0 + (r + 1) * length / (rows + 1);
                const std::string name = Name("Bumper") + "_" + std::to_string(r) + "_" + std::to_string(i);
                json post = Object(name, {x, y_ + 0.9, z}, {1.4, 0.9, 1.4});
                post["components"] = json::array({{{"type", "CapsuleCollider"}, {"radius", 0.5}, {"height", 2.0}},
                                                  Renderer("Cylinder", Paint(1 + r + i))});
                course_.push_back(post);
                props_.push_back(Prop(name + "Cap", "Sphere", {x, y_ + 1.95, z}, {1.0, 1.0, 1.0}, trim_));
            }
        }
    }

    // Replaces the floor by narrow parallel bridges with open space between them. Nothing changes
    // in height, and the span is recorded over the full width although only the bridges can be
    // walked on.
    void Bridges(const json& s) {
        const double length = s.value("length", 12.0);
        const int count = s.value("count", 3);
        const double bridgeWidth = s.value("bridgeWidth", 2.4);
        const double width = s.value("width", width_);
        // The outer bridges are flush with the course's edges. Three bridges 2.4 wide on 11 units
        // lie at z = -4.3, 0 and 4.3, with holes of 1.9 between them.
        const double pitch = (width - bridgeWidth) / std::max(1, count - 1);
        for (int i = 0; i < count; ++i) {
            const double z = -width / 2 + bridgeWidth / 2 + i * pitch;
            course_.push_back(Block(Name("Bridge") + "_" + std::to_string(i), {x_ + length / 2, y_ - 0.5, z},
                                    {length, 1, bridgeWidth}, Paint(i)));
        }
        // Wider and longer than the segment, so that characters knocked sideways off a bridge are
        // caught too.
        drops_.push_back(Trigger(Name("BridgeDrop"), {x_ + length / 2, y_ - 7, 0}, {length + 4, 2, width + 8},
                                 {{"type", "DropTrigger"}}));
        Walk(x_, x_ + length, y_, y_, width);
        x_ += length;
    }

    // A flat floor with cannons standing beside it on pedestals of their own, firing across. Rails
    // are off here unless the page asks for them, unlike in Swing and Sweeper.
    void Cannons(const json& s) {
        const double length = s.value("length", 16.0);
        const int count = s.value("count", 2);
        const double width = s.value("width", width_);
        const double force = s.value("force", 15.0);
        const double x0 = x_;
        FlatSegment(Name("CannonFloor"), length, Paint(), width);
        if (s.value("rails", false)) Rails(Name("Cannon"), x0, x_, width);
        for (int i = 0; i < count; ++i) {
            const int side = i % 2 ? 1 : -1;  // alternate sides, each firing across the course
            // Each cannon stands in the middle of its share of the length: two on 16 units stand
            // at 4 and 12.
            const double cx = x0 + (i + 0.5) * length / count;
            const double cz = side * (width / 2 + 2.2);
            // A cannon on the -Z side looks along +Z and one on the +Z side is turned round, so
            // both face the course.
            const double yaw = side < 0 ? 0.0 : 180.0;
            const std::string name = Name("Cannon") + "_" + std::to_string(i);
            course_.push_back(Block(name + "Pedestal", {cx, y_ - 0.5, cz}, {3.2, 1, 3.2}, trim_));
            json cannon = Object(name, {cx, y_ + 0.9, cz}, {1, 1, 1}, {0, yaw, 0});
            cannon["layer"] = kObstacleLayer;
            cannon["components"] = json::array({{{"type", "Cannon"},
                                                 {"rotateVector", J({0, 1, 0})},
                                                 {"minAngle", yaw - 28},
                                                 {"maxAngle", yaw + 28},
                                                 {"rotateSpeed", 0.009},
                                                 {"fruitSpawnPoint", "./Muzzle"},
                                                 {"force", force},
                                                 {"minSpawnPeriod", s.value("minPeriod", 2.5)},
                                                 {"maxSpawnPeriod", s.value("maxPeriod", 5.5)}}});
            json base = Prop("Base", "Cylinder", {0, -0.4, 0}, {1.8, 0.5, 1.8}, obstacle_);
            // Tilting the upright cylinder by 80 degrees about X lays it forward, 10 degrees above
            // level. Rim and muzzle are placed along that line, so a different tilt means moving
            // them as well.
            json barrel = Prop("Barrel", "Cylinder", {0, 0.3, 0.5}, {1.1, 1.0, 1.1}, {0.2, 0.2, 0.25, 1}, {80, 0, 0});
            json rim = Prop("Rim", "Cylinder", {0, 0.45, 1.45}, {1.35, 0.1, 1.35}, trim_, {80, 0, 0});
            json muzzle = Object("Muzzle", {0, 0.5, 2.0});
            cannon["children"] = json::array({base, barrel, rim, muzzle});
            obstacles_.push_back(cannon);
        }
    }

    // A pad with the trigger between two flag poles. The spawn rows lie 2.2 and 3.6 into it,
    // behind the trigger in running order, so a pad shortened below that would leave spawn points
    // over the edge.
    void Checkpoint(const json& s) {
        const double length = s.value("length", 6.0);
        const double width = s.value("width", width_);
        const Color flag = Paint(1);
        const double x0 = x_;
        FlatSegment(Name("CheckpointPad"), length, Mix(Paint(), {1, 1, 1, 1}, 0.3), width);
        AddCheckpoint(x0 + 0.75, x0 + 2.2, width);
        for (int side : {-1, 1}) {
            props_.push_back(Prop(Name("FlagPole") + (side < 0 ? "L" : "R"), "Cylinder",
                                  {x0 + 0.75, y_ + 1.8, side * (width / 2 + 0.4)}, {0.25, 1.8, 0.25}, trim_));
            props_.push_back(Prop(Name("Flag") + (side < 0 ? "L" : "R"), "Cube",
                                  {x0 + 1.35, y_ + 3.2, side * (width / 2 + 0.4)}, {1.2, 0.8, 0.08}, flag));
        }
    }

    // The last pad, 3 units wider than the course by default. Its objects carry fixed names
    // without the segment's index, so a course is meant to have one finish.
    void Finish(const json& s) {
        const double length = s.value("length", 14.0);
        const double width = s.value("width", width_ + 3);
        const double x0 = x_;
        FlatSegment(Name("FinishPad"), length, Paint(), width);
        const double lineX = x0 + 3.0;
        // RaceLevelController finds this trigger by the path Race/FinishLine, so the name is
        // fixed.
        finishLine_ = Trigger("FinishLine", {lineX, y_ + 2.0, 0}, {1.0, 5, width + 1}, {{"type", "FinishLine"}});
        // Chequered strip on the floor and an arch over the line.
        for (int i = 0; i < static_cast<int>(width); ++i)
            for (int r = 0; r < 2; ++r) {
                // Tiles whose column and row add up to an even number are dark, which shifts the
                // second row by one tile and gives the chequers.
                const bool dark = (i + r) % 2 == 0;
                props_.push_back(Prop("FinishTile" + std::to_string(i) + "_" + std::to_string(r), "Cube",
                                      {lineX - 0.25 + r * 0.5, y_ + 0.01, -width / 2 + 0.5 + i}, {0.5, 0.02, 1.0},
                                      dark ? Color{0.1, 0.1, 0.12, 1} : Color{1, 1, 1, 1}, {0, 0, 0}, false));
            }
        for (int side : {-1, 1})
            props_.push_back(Prop(std::string("FinishPillar") + (side < 0 ? "L" : "R"), "Cube",
                                  {lineX, y_ + 3.0, side * (width / 2 + 0.6)}, {0.8, 6, 0.8}, Paint(1)));
        props_.push_back(Prop("FinishBanner", "Cube", {lineX, y_ + 6.3, 0}, {0.8, 1.2, width + 2}, Paint(2)));
        // A wall at the far end keeps the finishers on the pad.
        course_.push_back(Block("FinishWall", {x_ + 0.5, y_ + 1.5, 0}, {1, 4, width + 0.5}, trim_));
        finished_ = true;
        // FlatSegment has already moved the cursor, so this is the far end of the pad; it becomes
        // the scene's courseLength.
        finishEnd_ = x_;
    }

    // ---- the scene ------------------------------------------------------------------------------

    json Clouds() {
        json out = json::array();
        for (size_t i = 0; i < spans_.size(); ++i) {
            const Span& here = spans_[i];
            // Aim at the far end of the next walkable stretch; the last one aims past the finish line.
            const Span& aim = i + 1 < spans_.size() ? spans_[i + 1] : here;
            // The targets lie 1.2 before the far edge, on solid floor. For the finish pad, whose
            // line is 3 units in, this is well past the line on the default length.
            const double ax = aim.x1 - 1.2;
            const double ay = aim.y1 + 0.05;
            json points = Object("BotCloud" + std::to_string(i) + "Points", {0, 0, 0});
            points["children"] = json::array();
            json paths = json::array();
            // At least three points, which also keeps the division by n - 1 valid. A stretch 11
            // wide gets five, from z = -4.5 to 4.5.
            const int n = std::max(3, static_cast<int>(aim.width / 2.0));
            for (int k = 0; k < n; ++k) {
                const double z = (k - (n - 1) / 2.0) * (aim.width - 2.0) / (n - 1);
                const std::string name = "T" + std::to_string(k);
                points["children"].push_back(Object(name, {ax, ay, z}));
                // Has to match where Scene puts the group: under Bots, inside Race.
                paths.push_back("Race/Bots/BotCloud" + std::to_string(i) + "Points/" + name);
            }
            const double low = std::min(here.y0, here.y1), high = std::max(here.y0, here.y1);
            // The box reaches from 0.5 below the lower end to 3.5 above the higher one and 3 past
            // each side, so it holds jumping bots and covers both ends of a ramp.
            json cloud = Trigger("BotCloud" + std::to_string(i), {(here.x0 + here.x1) / 2, (low + high) / 2 + 1.5, 0},
                                 {here.x1 - here.x0, high - low + 4, here.width + 6},
                                 {{"type", "BotPointsCloud"}, {"pointsTransforms", paths}});
            out.push_back(cloud);
            out.push_back(points);
        }
        return out;
    }

    // Places everything far from the course, scaled to its length and heights. These are props
    // without colliders and, like the ground, cast no shadows, so they don't affect play.
    json Scenery() {
        json out = json::array();
        const Color sea = ReadColor(page_.value("ground", json()), {0.35, 0.75, 0.55, 1});
        // Starts from 0, the height at which the cursor begins, and widens to the highest and
        // lowest floors.
        double lowest = 0, highest = 0;
        for (const Span& s : spans_) {
            lowest = std::min({lowest, s.y0, s.y1});
            highest = std::max({highest, s.y0, s.y1});
        }
        const double mid = x_ / 2;
        out.push_back(Prop("Ground", "Cube", {mid, lowest - 70, 0}, {x_ + 900, 1, 900}, sea, {0, 0, 0}, false));
        // Floating islands and clouds around the course for colour and depth.
        uint32_t seed = 1234567u + static_cast<uint32_t>(x_ * 10);
        auto rnd = [&seed] {
            // The unsigned overflow is intended: it is the modulus of this linear congruential
            // generator. The low 8 bits, the least random, are dropped, and the other 24 divided
            // by 2^24 give a value from 0 up to but not including 1.
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) / 16777216.0;
        };
        // Islands keep at least 35 from the middle line, and their centres stay 5 or more below
        // the highest floor. A draw added or removed in this loop changes all the later ones, the
        // clouds included.
        for (int i = 0; i < 26; ++i) {
            const double x = -30 + rnd() * (x_ + 60);
            const double side = rnd() < 0.5 ? -1 : 1;
            const double z = side * (35 + rnd() * 80);
            const double y = lowest - 25 + rnd() * (highest - lowest + 20);
            const double size = 3 + rnd() * 6;
            const Color c = palette_[static_cast<size_t>(i) % palette_.size()];
            out.push_back(Prop("Island" + std::to_string(i), "Cylinder", {x, y, z}, {size * 2, size * 0.5, size * 2},
                               Mix(c, {1, 1, 1, 1}, 0.15), {0, 0, 0}, false));
            out.push_back(Prop("IslandTop" + std::to_string(i), "Sphere", {x, y + size * 0.5, z},
                               {size * 1.4, size * 0.8, size * 1.4}, Mix(sea, {1, 1, 1, 1}, 0.1), {0, 0, 0}, false));
        }
        for (int i = 0; i < 18; ++i) {
            const double x = -40 + rnd() * (x_ + 80);
            const double z = (rnd() < 0.5 ? -1 : 1) * (25 + rnd() * 90);
            const double y = highest + 18 + rnd() * 25;
            const double size = 6 + rnd() * 8;
            out.push_back(Prop("Cloud" + std::to_string(i), "Sphere", {x, y, z}, {size * 2.2, size * 0.7, size},
                               {1, 1, 1, 1}, {0, 0, 0}, false));
        }
        return out;
    }

    // Puts the collected lists together under named groups. It adds to drops_, so it is meant to
    // run once, after the last segment.
    json Scene() {
        // The catcher must lie below the lowest floor of the course, which is known only now.
        double lowest = 0;
        for (const Span& s : spans_) lowest = std::min({lowest, s.y0, s.y1});
        // Everything that falls off the course ends here: characters go back to their checkpoint,
        // fruits back to the cannons' pool.
        drops_.push_back(Trigger("FallCatcher", {x_ / 2, lowest - 14, 0}, {x_ + 120, 3, 220}, {{"type", "DropTrigger"}}));

        json checkpoints = json::array();
        json infos = json::array();
        // The trigger and spawn groups become children of Checkpoints, while the controller gets
        // their paths in the same order, the order along the course.
        for (const json& cp : checkpoints_) {
            checkpoints.push_back(cp["trigger"]);
            checkpoints.push_back(cp["spawns"]);
            infos.push_back({{"Checkpoint", "Race/Checkpoints/" + cp["name"].get<std::string>()}, {"SpamPoints", cp["spawnPaths"]}});
        }
        json checkpointGroup = Group("Checkpoints", checkpoints);
        checkpointGroup["components"] = json::array({{{"type", "CheckpointController"}, {"CheckpointInfos", infos}}});

        // The group names below are parts of the paths handed out earlier: Race/StartPositions,
        // Race/Checkpoints, Race/Bots and Race/FinishLine. Renaming one breaks the references to
        // it.
        json race = Group("Race", json::array());
        for (json& o : race_) race["children"].push_back(o);
        race["children"].push_back(checkpointGroup);
        race["children"].push_back(finishLine_);
        race["children"].push_back(Group("Drops", drops_));
        // The jump triggers at the gaps join the clouds here, as both of them steer bots.
        race["children"].push_back(Group("Bots", [&] {
            json bots = Clouds();
            for (json& t : triggers_) bots.push_back(t);
            return bots;
        }()));

        json level = Group("Course", course_);
        // The links become children of the object that carries the NavMeshSurface, next to the
        // floors they join.
        for (json& l : links_) level["children"].push_back(l);
        level["components"] = json::array({{{"type", "NavMeshSurface"},
                                            {"layerMask", 1 << kCourseLayer},
                                            {"agentRadius", 0.4},
                                            {"agentHeight", 1.8},
                                            {"agentClimb", 0.45},
                                            {"agentSlope", 40},
                                            // One ring of seven directions, refined three times: 24
                                            // samples an agent instead of 45 in the start pack of 60.
                                            {"avoidanceRings", 1}}});

        const json sun = Sun(page_, {0, 20, 0});

        json starts = json::array();
        for (const std::string& path : starts_) starts.push_back(path);
        json controller = Object("LevelController", {0, 0, 0});
        // No HUD of its own: the controller brings the standard one.
        controller["components"] = json::array({{{"type", "RaceLevelController"},
                                                 {"FinishLine", "Race/FinishLine"},
                                                 {"StartPositions", starts}}});

        json objects = json::array({sun, level, Group("Obstacles", obstacles_), Group("Props", props_),
                                    Group("Scenery", Scenery()), race, controller});
        // Besides the objects, the result tells where the data came from, how long the course is
        // and where each segment lies.
        return {{"generatedFrom", page_.value("name", "")},
                {"courseLength", R4(finishEnd_)},
                {"segments", map_},
                {"objects", objects}};
    }

    // Borrowed from the caller, like the error list; the builder owns neither.
    const json& page_;
    std::vector<std::string>& errors_;
    std::vector<Color> palette_;
    Color trim_{}, obstacle_{};
    double width_ = 11;
    // The cursor: x_ only grows, and y_ is the top of the floor where the next segment joins on.
    double x_ = 0, y_ = 0;
    int index_ = 0;
    bool finished_ = false;
    double finishEnd_ = 0;

    json course_ = json::array(), obstacles_ = json::array(), props_ = json::array();
    json triggers_ = json::array(), drops_ = json::array(), links_ = json::array();
    // Children of Race that segments make themselves, at present the start grid.
    std::vector<json> race_;
    std::vector<json> checkpoints_;
    // Stays null until a finish segment runs; Build goes on to Scene only when finished_ is set.
    json finishLine_;
    std::vector<std::string> starts_;
    // Filled through Walk in course order. Clouds, Scenery and Scene work from these and not from
    // the floor blocks, so a floor without a span gets no bot targets and isn't counted in the
    // lowest height.
    std::vector<Span> spans_;
    json map_ = json::array();  // where each segment lies, for whoever reads the scene
    std::vector<std::pair<double, double>> gaps_;
};

}  // namespace

// A new builder for each page, so cursor, lists and numbering start afresh.
json Course::Expand(const json& page, std::vector<std::string>& errors) {
    Builder builder(page, errors);
    return builder.Build();
}

}  // namespace KerfuzzTools
