// Navigation: building the mesh of a course and one crowd update.
//
//   BM_NavMeshBuild/<scene>  NavMeshSurface::BuildNavMesh on a course scene (collecting its colliders,
//                            Recast, Detour, a new query and crowd) against Recast's and Detour's own
//                            build calls on the same triangles with the same settings; counters:
//                            build_ms, recast_detour_ms, their ratio, triangles, polygons. Goal: 250 ms.
//                            Every scene of assets/scenes with a NavMeshSurface is measured; the sandbox
//                            course always is (a surface is put over its roots).
//   BM_CrowdUpdate/N         the navigation module's once-per-frame update of N agents walking an arena
//                            with pillars (links checked, the crowd updated, objects moved) against
//                            dtCrowd::update of a twin crowd of the same agents and targets on the same
//                            mesh, stepped in the same frames; counters: both times and their ratio.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/Composition.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/PreferencesStore.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/BoxCollider.h"
#include "characters/CharacterMovement.h"

namespace {

using Clock = std::chrono::steady_clock;
// Uses the steady clock, so a change of the system time during a run cannot distort or reverse an
// interval.
double Ms(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

/// The baseline: the standard Recast pipeline and Detour's mesh creation, called directly with the
/// same settings (filled in by the builder's helpers, which call nothing).
double RecastDetourBuild(const Engine::NavMeshSourceGeometry& g, const Engine::NavMeshBuildSettings& s) {
    // The clock covers filling in the settings and allocating the Recast objects as well as the
    // build steps.
    const auto t0 = Clock::now();
    rcContext ctx(false);
    // Hands the vectors to Recast as a flat float array, three per vertex. `g` must hold at least
    // one vertex; BM_NavMeshBuild turns empty geometry away before calling.
    const float* verts = &g.vertices[0].x;
    const int nverts = static_cast<int>(g.vertices.size());
    const int ntris = static_cast<int>(g.indices.size() / 3);
    rcConfig cfg;
    Engine::NavMeshBuilder::FillConfig(g, s, cfg);
    rcHeightfield* hf = rcAllocHeightfield();
    rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
    // Areas start at 0, which Recast treats as unwalkable. The marking call only raises triangles
    // within the slope limit and leaves the others untouched, so the zero fill is needed.
    std::vector<unsigned char> areas(static_cast<size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, g.indices.data(), ntris, areas.data());
    rcRasterizeTriangles(&ctx, verts, nverts, g.indices.data(), areas.data(), ntris, *hf, cfg.walkableClimb);
    // This filter can make spans walkable again that the ledge filter rejected, so it has to run
    // first.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf);
    rcFreeHeightField(hf);
    // Erosion comes before the distance field and regions, so these are built only from places
    // where an agent's centre fits, a radius away from walls and edges.
    rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
    // rcBuildRegions grows its watershed regions from this distance field and cannot run without
    // it. Its border argument is 0 because the mesh is one piece with no neighbouring tiles.
    rcBuildDistanceField(&ctx, *chf);
    rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
    rcContourSet* cset = rcAllocContourSet();
    rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset);
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh);
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    // The detail mesh samples heights from the compact heightfield, so `chf` has to outlive the
    // contour and polygon steps.
    rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh);
    // Detour's standard filter passes a polygon only if it shares a flag bit with the filter; one
    // left at 0 would be unusable in queries.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = 1;
    dtNavMeshCreateParams p;
    Engine::NavMeshBuilder::FillCreateParams(*pmesh, *dmesh, cfg, s, p);
    unsigned char* data = nullptr;
    int size = 0;
    dtNavMesh* mesh = nullptr;
    // With no polygons the mesh pointer stays null, which dtFreeNavMesh accepts, and the time of
    // the steps so far is still returned.
    if (p.polyCount > 0 && dtCreateNavMeshData(&p, &data, &size)) {
        mesh = dtAllocNavMesh();
        // DT_TILE_FREE_DATA gives the buffer to the mesh, so dtFreeNavMesh releases it and `data`
        // must not be freed separately.
        mesh->init(data, size, DT_TILE_FREE_DATA);
    }
    // Read before the remaining objects are freed, so their release is not counted; only the
    // heightfield's is, since it happens between the build steps.
    const double ms = Ms(t0);
    dtFreeNavMesh(mesh);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
    return ms;
}

// Created by StartGame and reset at the end of main, so the game is torn down before static
// destruction begins.
std::unique_ptr<Kerfuzz::App::Composition> g_game;

void StartGame() {
    Engine::Log::SetLevel(Engine::LogLevel::Error);
    Kerfuzz::App::ResetEngine();
    Kerfuzz::App::Composition::Options o;
    // The process id keeps two benchmark processes running at once from sharing a data folder.
    o.dataDir = (std::filesystem::temp_directory_path() / ("kerfuzz_nav_bench_" + std::to_string(getpid()))).string();
    o.assetsDir = KERFUZZ_ASSETS_DIR;
    o.generatedDir = KERFUZZ_GENERATED_DIR;
    o.openPreferences = false;
    Engine::PreferencesStore::Open(":memory:");
    g_game = std::make_unique<Kerfuzz::App::Composition>(o);
}

/// Loads `scene` alone and returns the surface of its course (one put over its roots when it has none).
Engine::NavMeshSurface* LoadCourse(const std::string& scene) {
    for (Engine::Scene* s : Engine::SceneManager::GetLoadedScenes()) Engine::SceneManager::UnloadSceneAsync(s->name());
    // Unloading is asynchronous, so frames are run between the requests and the next load.
    Engine::Loop::RunFrames(2);
    Engine::Scene* loaded = Engine::SceneManager::LoadScene(scene);
    if (!loaded) return nullptr;
    Engine::Loop::RunFrames(1);
    for (Engine::GameObject* go : Engine::World::Get().AllObjects())
        if (auto* s = go->GetComponent<Engine::NavMeshSurface>()) return s;
    auto& top = Engine::GameObject::Create("BenchCourse", loaded);
    // Walks a copy of the root list, because reparenting a root takes it out of the scene's roots.
    // `top` is itself a root of this scene and must not become its own parent.
    for (Engine::GameObject* root : std::vector<Engine::GameObject*>(loaded->GetRootGameObjects()))
        if (root != &top && !root->GetComponentInChildren<Kerfuzz::Character::CharacterMovement>(true))  // the course, not its characters
            root->transform().SetParent(&top.transform(), true);
    auto& s = top.AddComponent<Engine::NavMeshSurface>();
    s.buildOnStart = false;
    return &s;
}

void BM_NavMeshBuild(benchmark::State& state, std::string scene) {
    Engine::NavMeshSurface* surface = LoadCourse(scene);
    if (!surface) {
        state.SkipWithError("the scene did not load");
        return;
    }
    Engine::NavMeshSourceGeometry geometry;
    // Collected once, outside the loop, for the baseline and the triangle count. BuildNavMesh
    // gathers its own input in each iteration, so only its side of the ratio pays for collecting.
    surface->CollectSources(geometry);
    if (geometry.empty()) {
        state.SkipWithError("the scene has no colliders to build from");
        return;
    }
    double ours = 0, theirs = 0;
    int64_t n = 0;
    // Both builds run in every iteration, so the time Google Benchmark itself reports is their
    // sum; the separate costs are in the counters.
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!surface->BuildNavMesh()) {
            state.SkipWithError("the build failed");
            return;
        }
        ours += Ms(t0);
        theirs += RecastDetourBuild(geometry, surface->settings);
        ++n;
    }
    state.counters["build_ms"] = ours / static_cast<double>(n);
    state.counters["recast_detour_ms"] = theirs / static_cast<double>(n);
    // A ratio of totals equals the ratio of the averages: 300 ms against 200 ms over two
    // iterations gives 150, 100 and 1.5.
    state.counters["build_per_recast_detour"] = ours / theirs;
    state.counters["triangles"] = static_cast<double>(geometry.indices.size() / 3);
    state.counters["polygons"] = Engine::NavMesh::polygonCount();
}

/// An arena with pillars, its surface built, and N agents with reproducible wandering targets.
struct CrowdArena {
    // The fixed seed gives each run the same sequence of start points and targets.
    explicit CrowdArena(int n) : rng(7) {
        for (Engine::Scene* s : Engine::SceneManager::GetLoadedScenes()) Engine::SceneManager::UnloadSceneAsync(s->name());
        Engine::Loop::RunFrames(2);
        auto& root = Engine::GameObject::Create("Arena");
        // The boxes are children of the root and go with it, so only the root and the agents are
        // listed for destruction.
        objects.push_back(&root);
        auto box = [&](glm::vec3 c, glm::vec3 size) {
            auto& go = Engine::GameObject::Create("Box");
            go.transform().SetParent(&root.transform());
            go.transform().SetPosition(c);
            go.AddComponent<Engine::BoxCollider>().SetSize(size);
        };
        // The floor's top lies at y = 0 and reaches from -30 to 30 on x and z. The loops below
        // stand 25 pillars on it, 10 apart from -20 to 20.
        box({0, -0.5f, 0}, {60, 1, 60});
        for (int i = -2; i <= 2; ++i)
            for (int j = -2; j <= 2; ++j) box({i * 10.0f, 1, j * 10.0f}, {2, 2, 2});
        auto& s = root.AddComponent<Engine::NavMeshSurface>();
        s.buildOnStart = false;
        // The mesh has to exist before the twin is initialised on it and before agents are placed.
        s.BuildNavMesh();
        auto* world = &Engine::detail::NavWorld::Get();
        twin = dtAllocCrowd();
        twin->init(n, 2.0f, world->mesh());
        // Agents refer to avoidance settings by slot number, so all eight slots are copied for the
        // copied agent parameters to mean the same in the twin.
        for (int k = 0; k < 8; ++k) twin->setObstacleAvoidanceParams(k, world->crowd()->getObstacleAvoidanceParams(k));
        for (int i = 0; i < n; ++i) {
            auto& go = Engine::GameObject::Create("Agent");
            objects.push_back(&go);
            go.transform().SetPosition(RandomPoint());
            auto& a = go.AddComponent<Engine::NavMeshAgent>();
            a.SetSpeed(6.5f);
            a.SetAcceleration(12);
            // Priorities run from 0 to 99 and then repeat: agent 100 gets 0 again, agent 249 gets
            // 49.
            a.SetAvoidancePriority(i % 100);
            agents.push_back(&a);
            // Read after the setters, so the twin's agent copies the configured parameters and
            // starts where the world's crowd placed the agent, not at the raw random point.
            const dtCrowdAgent* ag = world->CrowdAgent(a);
            // dtCrowd fills its first free slot, so the i-th call yields index i. Retarget relies
            // on this when it passes the same `i` to both crowds.
            twin->addAgent(ag->npos, &ag->params);
        }
        for (int i = 0; i < n; ++i) Retarget(i);
    }
    // Google Benchmark runs the function several times: each run starts from an empty world.
    ~CrowdArena() {
        for (Engine::GameObject* go : objects) Engine::World::Get().DestroyImmediate(*go);
        dtFreeCrowd(twin);
    }

    glm::vec3 RandomPoint() {
        // Stays two units inside the floor's edge. A point can still fall inside a pillar, such as
        // (10, 0, 10).
        std::uniform_real_distribution<float> u(-28, 28);
        // Braces evaluate left to right, so x always takes the first draw and z the second.
        return {u(rng), 0, u(rng)};
    }
    void Retarget(int i) {
        const glm::vec3 t = RandomPoint();
        agents[static_cast<size_t>(i)]->SetDestination(t);
        glm::vec3 on;
        auto& w = Engine::detail::NavWorld::Get();
        // Detour needs a polygon and a point on it, so the target is first moved onto the mesh. If
        // none is found within the search box, the twin keeps its previous target.
        if (dtPolyRef ref = w.Nearest(t, glm::vec3(2, 3, 2), Engine::NavMesh::AllAreas, &on)) twin->requestMoveTarget(i, ref, &on.x);
    }
    std::mt19937 rng;
    std::vector<Engine::NavMeshAgent*> agents;
    std::vector<Engine::GameObject*> objects;
    dtCrowd* twin = nullptr;
};

void BM_CrowdUpdate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CrowdArena arena(n);
    auto& world = Engine::detail::NavWorld::Get();
    constexpr float dt = 1.0f / 60;
    double ours = 0, theirs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // Calls the navigation world directly instead of running a whole frame, so no other
        // system's work enters the figure.
        world.Tick(dt);
        ours += Ms(t0);
        t0 = Clock::now();
        arena.twin->update(dt, nullptr);
        theirs += Ms(t0);
        // Every 120 frames, two simulated seconds, agents 0, 7, 14 and so on get new targets: 9 of
        // 60 or 36 of 250. This falls outside both stopwatches but inside the benchmark's own
        // time.
        if (++frames % 120 == 0)
            for (int i = 0; i < n; i += 7) arena.Retarget(i);  // keep them walking
    }
    // Totals are in milliseconds, hence the factor: 30 ms over 600 frames is 50 microseconds a
    // frame.
    state.counters["update_us"] = 1000 * ours / static_cast<double>(frames);
    state.counters["dtcrowd_us"] = 1000 * theirs / static_cast<double>(frames);
    state.counters["update_per_dtcrowd"] = ours / theirs;
}

std::vector<std::string> Courses() {
    // Hand-made scenes and the courses generated at build time.
    std::vector<std::string> out = {"sandbox"};
    for (const std::filesystem::path& dir : {std::filesystem::path(KERFUZZ_ASSETS_DIR) / "scenes",
                                            std::filesystem::path(KERFUZZ_GENERATED_DIR) / "scenes"}) {
        std::error_code ec;
        // With the error code, a folder that cannot be opened gives an empty range instead of an
        // exception.
        for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
            const std::string name = e.path().stem().string();
            // The name check keeps `sandbox` from being listed twice and takes a scene found in
            // both folders once.
            if (e.path().extension() != ".json" || std::find(out.begin(), out.end(), name) != out.end()) continue;
            std::ifstream f(e.path());
            const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            // A plain text search for the quoted component name; the JSON is not parsed.
            if (text.find("\"NavMeshSurface\"") != std::string::npos) out.push_back(name);
        }
    }
    return out;
}

}  // namespace

BENCHMARK(BM_CrowdUpdate)->Arg(60)->Arg(250)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

int main(int argc, char** argv) {
    StartGame();
    // The list depends on the scene files present, so these are registered at run time, before
    // RunSpecifiedBenchmarks. Each registration keeps its own copy of the scene name.
    for (const std::string& course : Courses())
        benchmark::RegisterBenchmark(("BM_NavMeshBuild/" + course).c_str(), BM_NavMeshBuild, course)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_game.reset();
    return 0;
}
