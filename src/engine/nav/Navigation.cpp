/*
 * Adds navigation to the frame loop and draws the debug view as coloured line segments. Each Draw
 * that has something to show gathers a fresh line list from NavWorld, uploads it and draws it over
 * the scene, building its GL objects the first time they are needed. The functions here share the
 * single State behind S(). Install starts with Shutdown so that it can be repeated, and Shutdown
 * needs a live GL context whenever an overlay was added.
 */
#include "engine/nav/Navigation.h"

#include <DetourNavMesh.h>
#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace Engine::Navigation {

namespace {

// Interleaved as the shader reads it: position at location 0, colour at location 1. A changed
// member needs the matching attribute call in EnsureGl.
struct Vertex {
    glm::vec3 p;
    glm::vec4 c;
};

struct State {
    bool installed = false;
    bool shown = false;
    // 0 means no overlay was added, and Shutdown then skips both its removal and the GL cleanup.
    int overlay = 0;
    unsigned generation = 0;  // Loop::Reset drops our hooks; stale ones do nothing
    GLuint program = 0, vao = 0, vbo = 0;
    GLint vp = -1;
    // Set after a failed shader build so that it is not retried and logged on every frame;
    // ReleaseGl clears it.
    bool glFailed = false;
    std::vector<Vertex> lines;
};

State& S() {
    static State s;
    return s;
}

constexpr float kLift = 0.06f;  // above the polygons, so the lines are not buried in the floor
const glm::vec4 kEdge{0.1f, 0.85f, 1.0f, 1.0f};
const glm::vec4 kInner{0.1f, 0.55f, 0.75f, 0.6f};
const glm::vec4 kLink{1.0f, 0.55f, 0.1f, 1.0f};
const glm::vec4 kPath{1.0f, 0.95f, 0.2f, 1.0f};
const glm::vec4 kAgent{1.0f, 0.25f, 0.6f, 1.0f};

void Line(const glm::vec3& a, const glm::vec3& b, const glm::vec4& c) {
    S().lines.push_back({a, c});
    S().lines.push_back({b, c});
}

// Two level strokes of length 2r centred on p, and one rising 2r from it.
void Cross(const glm::vec3& p, float r, const glm::vec4& c) {
    Line(p - glm::vec3(r, 0, 0), p + glm::vec3(r, 0, 0), c);
    Line(p - glm::vec3(0, 0, r), p + glm::vec3(0, 0, r), c);
    Line(p, p + glm::vec3(0, 2 * r, 0), c);
}

// Emits each polygon's outline, so an inner edge is added once by each polygon that shares it.
void CollectMesh(const dtNavMesh& mesh) {
    const glm::vec3 lift(0, kLift, 0);
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        // getMaxTiles counts slots, and a slot without a header holds no tile.
        if (!tile || !tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& poly = tile->polys[i];
            // Off-mesh connections are stored as polygons too, but CollectLinks draws those as
            // arcs.
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            for (int j = 0; j < poly.vertCount; ++j) {
                const float* a = &tile->verts[poly.verts[j] * 3];
                // The modulo closes the outline: with four vertices, j = 3 joins vertex 3 to
                // vertex 0.
                const float* b = &tile->verts[poly.verts[(j + 1) % poly.vertCount] * 3];
                // 0 marks an edge with no neighbouring polygon, which is the rim of the walkable
                // area.
                const bool border = poly.neis[j] == 0;
                Line(glm::vec3(a[0], a[1], a[2]) + lift, glm::vec3(b[0], b[1], b[2]) + lift, border ? kEdge : kInner);
            }
        }
    }
}

void CollectLinks(const NavMeshSourceGeometry& g) {
    for (const NavMeshLinkData& l : g.links) {
        // An arc from start to end, higher for longer links, with a cross where it lands.
        const float h = 0.25f + 0.2f * glm::length(l.end - l.start);
        glm::vec3 prev = l.start;
        for (int i = 1; i <= 12; ++i) {
            const float u = static_cast<float>(i) / 12.0f;
            // 4u(1 - u) is 0 at both ends and 1 halfway, so the arc peaks at h: a link 5 units
            // long rises 1.25 above its midpoint.
            const glm::vec3 p = glm::mix(l.start, l.end, u) + glm::vec3(0, 4 * h * u * (1 - u), 0);
            Line(prev, p, kLink);
            prev = p;
        }
        Cross(l.end, 0.2f, kLink);
    }
}

void CollectAgents() {
    NavMeshPath path;
    for (NavMeshAgent* a : detail::NavWorld::Get().agents()) {
        if (!a->isOnNavMesh()) continue;
        Cross(a->nextPosition() + glm::vec3(0, kLift, 0), 0.25f, kAgent);
        a->GetPathCorners(path);
        // Begins at the second corner, so a path of fewer than two draws nothing. The doubled lift
        // keeps it above the mesh lines.
        for (size_t i = 1; i < path.corners.size(); ++i)
            Line(path.corners[i - 1] + glm::vec3(0, 2 * kLift, 0), path.corners[i] + glm::vec3(0, 2 * kLift, 0), kPath);
    }
}

bool EnsureGl() {
    State& s = S();
    if (s.program) return true;
    if (s.glFailed) return false;
    const char* vs = "#version 330 core\n"
                     "layout(location=0) in vec3 p; layout(location=1) in vec4 c; uniform mat4 vp; out vec4 col;\n"
                     "void main(){ col=c; gl_Position=vp*vec4(p,1.0); }\n";
    const char* fs = "#version 330 core\nin vec4 col; out vec4 o; void main(){ o=col; }\n";
    // Gives 0 on failure, which is never a valid shader name, so the link step below can test for
    // it.
    auto compile = [](GLenum stage, const char* text) {
        GLuint sh = glCreateShader(stage);
        glShaderSource(sh, 1, &text, nullptr);
        glCompileShader(sh);
        GLint ok = 0;
        glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            glDeleteShader(sh);
            return 0u;
        }
        return sh;
    };
    const GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    GLint linked = 0;
    if (v && f) {
        s.program = glCreateProgram();
        glAttachShader(s.program, v);
        glAttachShader(s.program, f);
        glLinkProgram(s.program);
        glGetProgramiv(s.program, GL_LINK_STATUS, &linked);
    }
    // A shader attached to a program is only marked here and goes away with the program.
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    if (!linked) {
        if (s.program) glDeleteProgram(s.program);
        s.program = 0;
        s.glFailed = true;
        Log::Error("Navigation debug view: its line shader does not build; the view stays empty");
        return false;
    }
    s.vp = glGetUniformLocation(s.program, "vp");
    glGenVertexArrays(1, &s.vao);
    glGenBuffers(1, &s.vbo);
    glBindVertexArray(s.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    glEnableVertexAttribArray(0);
    // The vertex array records the buffer bound at this moment, so s.vbo must be bound before the
    // attribute calls.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, p)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, c)));
    glBindVertexArray(0);
    return true;
}

void Draw() {
    State& s = S();
    detail::NavWorld& w = detail::NavWorld::Get();
    if (!s.shown || !w.mesh()) return;
    Camera* camera = Camera::main();
    if (!camera) return;
    s.lines.clear();
    CollectMesh(*w.mesh());
    CollectLinks(w.links());
    CollectAgents();
    if (s.lines.empty() || !EnsureGl()) return;

    // The viewport, depth test and blend switch are saved because other drawing shares this
    // context; they are put back at the end.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    const glm::ivec4 r = camera->pixelRect();
    glViewport(r.x, r.y, r.z, r.w);
    // Without the depth test the lines show through walls and floors.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(s.program);
    const glm::mat4 vp = camera->projectionMatrix() * camera->worldToCameraMatrix();
    glUniformMatrix4fv(s.vp, 1, GL_FALSE, glm::value_ptr(vp));
    glBindVertexArray(s.vao);
    // The array buffer binding is not part of the vertex array, so the upload needs it bound
    // explicitly.
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.lines.size() * sizeof(Vertex)), s.lines.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(s.lines.size()));
    glBindVertexArray(0);
    glUseProgram(0);
    if (depth) glEnable(GL_DEPTH_TEST);
    if (!blend) glDisable(GL_BLEND);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void ReleaseGl() {
    State& s = S();
    if (s.program) glDeleteProgram(s.program);
    if (s.vbo) glDeleteBuffers(1, &s.vbo);
    if (s.vao) glDeleteVertexArrays(1, &s.vao);
    // EnsureGl takes a nonzero program as ready, so the names must be zeroed for the next Install
    // to build them again.
    s.program = s.vao = s.vbo = 0;
    s.glFailed = false;
}

}  // namespace

// The opening Shutdown also resets NavWorld, so a mesh or agents added before this call are
// forgotten. Without a window there is neither a key hook nor an overlay.
void Install(bool windowed) {
    Shutdown();
    State& s = S();
    s.installed = true;
    detail::NavWorld::Get().EnsureHooked();
    if (!windowed) return;
    const unsigned generation = ++s.generation;
    Loop::hooks().input.push_back([generation] {
        if (generation == S().generation && Input::GetKeyDown(KeyCode::F3)) S().shown = !S().shown;
    });
    s.overlay = Renderer::Get().AddOverlay(Draw);
}

void Shutdown() {
    State& s = S();
    ++s.generation;
    if (s.overlay) {
        Renderer::Get().RemoveOverlay(s.overlay);
        ReleaseGl();  // the context is still there: Render shuts down after us
    }
    s.overlay = 0;
    s.shown = false;
    s.installed = false;
    detail::NavWorld::Get().Reset();
}

bool DebugViewShown() { return S().shown; }
// Install and Shutdown both clear the flag, so call this after Install.
void ShowDebugView(bool show) { S().shown = show; }

}  // namespace Engine::Navigation
